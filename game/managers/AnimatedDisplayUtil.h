#pragma once
#include "engine/display/DisplayObject.h"

namespace game {

class AnimatedDisplayUtil {
public:
    // Fades an object in over five frames: opacity 0, then +0.2 a frame up to exactly 1. A
    // second call while the fade runs changes nothing.
    static void animatedShow(eng::DisplayObject& object);
};

}  // namespace game
