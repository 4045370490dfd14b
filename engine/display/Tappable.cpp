#include "engine/display/Tappable.h"

#include "engine/display/Stage.h"

namespace eng {

namespace {

bool listensForTaps(const DisplayObject& o) {
    return o.hasEventListener(events::CLICK) || o.hasEventListener(events::MOUSE_DOWN) ||
           o.hasEventListener(events::MOUSE_UP);
}

void collect(Stage& stage, DisplayObject& o, std::vector<Tappable>& out) {
    if (!o.visible()) return;
    Point p;
    if (&o != &stage && listensForTaps(o) && pointerReaches(stage, o, p)) {
        Rect b = o.getBounds(nullptr).intersected({0, 0, stage.stageWidth(), stage.stageHeight()});
        if (!b.empty()) out.push_back({&o, b});
    }
    if (auto* c = o.asContainer())
        for (auto& child : c->children()) collect(stage, *child, out);
}

}  // namespace

bool pointerReaches(Stage& stage, const DisplayObject& o, Point& out) {
    Rect b = o.getBounds(nullptr).intersected({0, 0, stage.stageWidth(), stage.stageHeight()});
    if (b.empty()) return false;
    auto reaches = [&](Point p) {
        for (const DisplayObject* a = stage.targetAt(p); a; a = a->parent())
            if (a == &o) return true;
        return false;
    };
    if (Point c = b.center(); reaches(c)) {
        out = c;
        return true;
    }
    // A grid over the bounds finds the parts of an object that is partly covered or not a box.
    const int n = 9;
    for (int iy = 0; iy < n; ++iy)
        for (int ix = 0; ix < n; ++ix) {
            Point p{b.x + b.width * (ix + 0.5) / n, b.y + b.height * (iy + 0.5) / n};
            if (reaches(p)) {
                out = p;
                return true;
            }
        }
    return false;
}

std::vector<Tappable> tappableObjects(Stage& stage) {
    std::vector<Tappable> out;
    collect(stage, stage, out);
    return out;
}

}  // namespace eng
