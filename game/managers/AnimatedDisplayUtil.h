#pragma once
#include "engine/display/DisplayObject.h"

namespace game {

class AnimatedDisplayUtil {
public:
    // Fades an object in over five frames: opacity 0, then +0.2 a frame up to exactly 1.
    static void animatedShow(eng::DisplayObject& object);
};

}  // namespace game
