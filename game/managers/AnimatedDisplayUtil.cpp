#include "game/managers/AnimatedDisplayUtil.h"

#include <memory>
#include <vector>

namespace game {

namespace {
// Objects whose fade runs; a second request for one of them changes nothing.
struct Running {
    std::weak_ptr<eng::DisplayObject> object;
    std::shared_ptr<eng::Connection> conn;
};
std::vector<Running>& running() {
    static thread_local std::vector<Running> r;
    return r;
}
bool fading(const eng::DisplayObject& object) {
    auto& r = running();
    std::erase_if(r, [](const Running& f) { return f.object.expired() || !f.conn->connected(); });
    for (auto& f : r)
        if (f.object.lock().get() == &object) return true;
    return false;
}
}  // namespace

void AnimatedDisplayUtil::animatedShow(eng::DisplayObject& object) {
    if (fading(object)) return;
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
    running().push_back({object.weak_from_this(), conn});
}

}  // namespace game
