#pragma once
// Script steps that read and set the game: the current scene, the subtitle line, the progress
// record (its fields, a fresh one), catalogue texts, the sounds and the audio log, the random
// seed, and screenshots.
#include <string>

#include "engine/backends/headless/ScriptRunner.h"

namespace app {

// outDir: where "screenshot NAME" writes NAME (a relative name; ".png" is added if missing).
// The inventory's steps: bar, item, choose, drag, text, give, items, touch, content.
void addInventorySteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver);

void addGameSteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver, const std::string& outDir);

}  // namespace app
