/*
 * Decides what a tap can reach by probing: points within an object's bounds on the stage go to
 * Stage::targetAt, and the object counts as reached when the target is itself or a descendant. The
 * list of tappable objects comes from a walk of the tree that applies this probe to objects with
 * tap listeners. Lookup by path is separate and compares names alone. Nothing is cached, so an
 * answer holds only for the tree as it stands during the call.
 */
#include "engine/display/Tappable.h"

#include <string>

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
    // The listener check comes before the probe because one probe can cost up to 82 hit tests: the
    // centre and then the grid.
    if (&o != &stage && listensForTaps(o) && pointerReaches(stage, o, p)) {
        Rect b = o.getBounds(nullptr).intersected({0, 0, stage.stageWidth(), stage.stageHeight()});
        if (!b.empty()) out.push_back({&o, b});
    }
    if (auto* c = o.asContainer())
        for (auto& child : c->children()) collect(stage, *child, out);
}

}  // namespace

namespace {

// The centre of o's bounds on the stage if `reaches` says so there, else the first point of a
// grid over them that does (for an object partly covered or not a box).
template <class Reaches>
bool findPoint(Stage& stage, const DisplayObject& o, Point& out, Reaches&& reaches) {
    Rect b = o.getBounds(nullptr).intersected({0, 0, stage.stageWidth(), stage.stageHeight()});
    if (b.empty()) return false;
    if (Point c = b.center(); reaches(c)) {
        out = c;
        return true;
    }
    // Probes sit at the centres of 9 × 9 cells, never on the edge: across a width of 90 they fall
    // at 5, 15, up to 85.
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

bool onOrInside(const DisplayObject* target, const DisplayObject& o) {
    for (const DisplayObject* a = target; a; a = a->parent())
        if (a == &o) return true;
    return false;
}

}  // namespace

bool pointerReaches(Stage& stage, const DisplayObject& o, Point& out) {
    return findPoint(stage, o, out, [&](Point p) { return onOrInside(stage.targetAt(p), o); });
}

bool tapReaches(Stage& stage, const DisplayObject& o, Point& out) {
    return findPoint(stage, o, out, [&](Point p) {
        const DisplayObject* t = stage.targetAt(p);
        if (onOrInside(t, o)) return true;
        // The stage is an ancestor of everything on it, so without this line the walk below would
        // count a tap on empty stage as reaching o.
        if (t == &stage) return false;
        for (const DisplayObject* a = &o; a; a = a->parent())  // o inside the container tapped
            if (a == t) return true;
        return false;
    });
}

std::vector<Tappable> tappableObjects(Stage& stage) {
    std::vector<Tappable> out;
    collect(stage, stage, out);
    return out;
}

namespace {
DisplayObject* findSuffix(const DisplayObject* o, const std::vector<std::string>& parts) {
    // Does the path end at o with these names?
    const DisplayObject* at = o;
    bool match = true;
    // Names are compared from the last one back while climbing the parents: for "bg/hook", o must
    // be "hook" and its parent "bg".
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!at || at->name() != *it) {
            match = false;
            break;
        }
        at = at->parent();
    }
    if (match) return const_cast<DisplayObject*>(o);
    if (auto c = o->asContainer())
        for (auto& ch : c->children())
            if (auto f = findSuffix(ch.get(), parts)) return f;
    return nullptr;
}
}  // namespace

DisplayObject* findByPath(Stage& stage, std::string_view path) {
    if (auto direct = stage.find(path)) return direct;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            // Empty pieces are dropped, so "/bg//hook" gives the same parts as "bg/hook".
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    // With no parts the loop in findSuffix would never run and the first child would match.
    if (parts.empty()) return nullptr;
    for (auto& ch : stage.children())
        if (auto f = findSuffix(ch.get(), parts)) return f;
    return nullptr;
}

}  // namespace eng
