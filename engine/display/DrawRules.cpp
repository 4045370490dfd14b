/*
 * Stateless rules for drawing the display tree: whether a matrix or object can show, at which
 * scale art is rasterised, and whether an object needs a group. Opacity goes through clampAlpha
 * throughout, so objects and fills are judged alike.
 */
#include "engine/display/DrawRules.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Art.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"

namespace eng::draw {

namespace {
constexpr double kLargeArtStageArea = 600.0 * 400.0 / 8;
}  // namespace

// NaN passes through std::clamp unchanged, so non-finite values become 0 and count as undrawn.
double clampAlpha(double a) { return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.0; }

bool drawable(const Matrix& m) {
    constexpr double kMaxScale = 1e5, kMaxOffset = 1e8;
    for (double v : {m.a, m.b, m.c, m.d})
        if (!std::isfinite(v) || std::abs(v) > kMaxScale) return false;
    if (!std::isfinite(m.tx) || !std::isfinite(m.ty) || std::abs(m.tx) > kMaxOffset || std::abs(m.ty) > kMaxOffset)
        return false;
    // A near-zero determinant means a collapsed, non-invertible matrix, such as one with a zero
    // scale.
    return std::abs(m.a * m.d - m.b * m.c) > 1e-12;
}

double scaleOfX(const Matrix& m) { return std::hypot(m.a, m.b); }
double scaleOfY(const Matrix& m) { return std::hypot(m.c, m.d); }

double artBucket(double s, double stageArea) {
    if (!(s > 0) || !std::isfinite(s)) return 1;
    double tolerance = stageArea > kLargeArtStageArea ? 0.4 : 0.07;
    // Rounds up to a power of two, tolerating slight enlargement: 1.3 gives 1 for large art but 2
    // for small.
    return std::clamp(std::exp2(std::ceil(std::log2(s) - tolerance)), 0.25, 4.0);
}

Rect inflate(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool drawsSomething(const DisplayObject& o) { return o.visible() && !o.isMask() && clampAlpha(o.alpha()) > 0; }

int visibleFills(const Graphics& g) {
    int n = 0;
    for (auto& c : g.commands())
        if (clampAlpha(c.alpha) > 0) ++n;
    return n;
}

bool needsGroup(const DisplayObject& o) {
    switch (o.kind()) {
        case DisplayKind::Shape:
            if (auto s = dynamic_cast<const Shape*>(&o)) return visibleFills(s->graphics()) > 1;
            return false;
        case DisplayKind::Text:
        case DisplayKind::Art:
        case DisplayKind::Button:
            return false;
        default:
            break;
    }
    auto c = dynamic_cast<const DisplayObjectContainer*>(&o);
    if (!c) return false;
    int n = c->graphicsIfAny() ? visibleFills(*c->graphicsIfAny()) : 0;
    for (auto& ch : c->children()) {
        // Hidden, fully transparent and mask children don't count; one fill plus one drawn child
        // answers true.
        if (drawsSomething(*ch)) ++n;
        if (n > 1) return true;
    }
    return false;
}

}  // namespace eng::draw
