#include "game/managers/AnimatedDisplayUtil.h"

#include <memory>

namespace game {

void AnimatedDisplayUtil::animatedShow(eng::DisplayObject& object) {
    object.setAlpha(0);
    // The listener lives on the object: it goes with it, and ends itself at full opacity.
    auto conn = std::make_shared<eng::Connection>();
    eng::DisplayObject* o = &object;
    *conn = object.addEventListener(eng::events::ENTER_FRAME, [o, conn](eng::Event&) {
        double a = o->alpha() + 0.2;
        if (a >= 1 - 1e-9) {
            o->setAlpha(1);
            conn->disconnect();
        } else {
            o->setAlpha(a);
        }
    });
}

}  // namespace game
