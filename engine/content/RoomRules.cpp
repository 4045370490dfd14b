#include "engine/content/RoomRules.h"

#include <cmath>

#include "engine/display/SimpleButton.h"

namespace eng::roomrules {

namespace {
// Taps are probed this far from the point each way: no tap area of a room is wider.
constexpr int kReach = 600;
// A decoration's box is sampled on a grid this fine.
constexpr int kGrid = 12;

std::string at(double v) { return std::to_string(int(std::lround(v))); }

Point centreOf(Stage& stage, const DisplayObject* o) {
    Rect b = o->getBounds(&stage);
    return {b.x + b.width / 2, b.y + b.height / 2};
}
}  // namespace

bool reaches(Stage& stage, const DisplayObject* o, Point p) {
    for (DisplayObject* h = stage.targetAt(p); h; h = h->parent())
        if (h == o) return true;
    return false;
}

Span tapSpan(Stage& stage, const DisplayObject* o, Point c) {
    if (!reaches(stage, o, c)) return {};
    auto run = [&](double dx, double dy) {
        int n = 0;
        while (n < kReach && reaches(stage, o, {c.x + dx * (n + 1), c.y + dy * (n + 1)})) ++n;
        return n;
    };
    return {double(run(-1, 0) + run(1, 0) + 1), double(run(0, -1) + run(0, 1) + 1)};
}

void fingertips(Stage& stage, const std::vector<Named>& tappable, double least, const Fail& fail) {
    for (auto& [path, o] : tappable) {
        Point c = centreOf(stage, o);
        Span s = tapSpan(stage, o, c);
        if (s.width == 0) continue;  // its centre is the rule of its own
        if (s.width + 0.5 < least || s.height + 0.5 < least)
            fail("\"" + path + "\" takes taps over " + at(s.width) + " x " + at(s.height) + " stage units round (" +
                 at(c.x) + ", " + at(c.y) + "); a fingertip needs " + at(least) + " x " + at(least) +
                 " (a small drawing takes a larger tap area)");
    }
}

void clearOfBand(Stage& stage, const std::vector<Named>& tappable, double bandTop, const Fail& fail) {
    for (auto& [path, o] : tappable) {
        auto* b = dynamic_cast<const SimpleButton*>(o);
        if (!b || !b->upState()) continue;  // a bare hotspot draws nothing for the line to cover
        Point c = centreOf(stage, o);
        if (!reaches(stage, o, c)) continue;
        int down = 0;
        while (down < kReach && reaches(stage, o, {c.x, c.y + down + 1})) ++down;
        double bottom = c.y + down;
        if (bottom >= bandTop)
            fail("\"" + path + "\" takes taps down to y " + at(bottom) + ", inside the subtitle line's band (from y " +
                 at(bandTop) + "): the line would be drawn through it");
    }
}

void decorationsOverTaps(Stage& stage, const std::vector<Named>& decorations, const std::vector<Named>& tappable,
                         const Fail& fail) {
    Rect whole{0, 0, stage.stageWidth(), stage.stageHeight()};
    for (auto& [path, o] : decorations) {
        Rect b = o->getBounds(&stage);
        if (b.empty()) continue;
        if (b.x <= whole.x && b.y <= whole.y && b.right() >= whole.right() && b.bottom() >= whole.bottom()) continue;
        auto tappableAt = [&](Point p) {
            for (auto& t : tappable)
                if (reaches(stage, t.object, p)) return true;
            return false;
        };
        Point c{b.x + b.width / 2, b.y + b.height / 2};
        if (tappableAt(c)) continue;
        // Light that falls across a room (beams towards a lock) may miss with its centre; it
        // still lies over what it shows for a third of its box.
        int over = 0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                over += tappableAt({b.x + b.width * (i + 0.5) / kGrid, b.y + b.height * (j + 0.5) / kGrid});
        if (over * 3 < kGrid * kGrid)
            fail("\"" + path + "\" lets taps through to nothing the player can tap at its centre (" + at(c.x) + ", " +
                 at(c.y) + ") nor over a third of its box: a decoration that draws the eye lies over what it shows");
    }
}

}  // namespace eng::roomrules
