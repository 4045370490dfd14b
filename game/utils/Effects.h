#pragma once
// The game's short sounds: a pick-up, the item bar, a locked door, the keypads, the keyholes,
// the questions, the book's pages, and the cues of the cutscenes' timelines. Each plays once,
// from content/sound/<name>.ogg, as a child of the master volume ("application") in the sound
// manager, so the master volume and the background mode govern it while it plays.
#include <string>

namespace game {

// The id under which the short sounds are registered with the sound manager.
inline constexpr const char* kEffectsSoundId = "effects";

// Plays a short sound once; an unknown or broken file is silent (and traced by the audio).
void playEffect(const std::string& name);

}  // namespace game
