#pragma once
// A stage that shows the runtime's pieces side by side: a room with its named children, the
// text link in each of its states, and a subtitle line in Chinese and one in English.
#include <memory>

#include "engine/display/Stage.h"

namespace app {

void buildDemo(eng::Stage& stage);

}  // namespace app
