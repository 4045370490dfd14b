/*
 * Records vector shapes as a list of commands and answers geometric questions about that list. The
 * fill and line calls append one command each and raise the revision, so a changed number tells a
 * holder of the old one that the list has changed. bounds and hits walk the list anew on each
 * call, and both work in the coordinates the shapes were given in.
 */
#include "engine/display/Graphics.h"

#include <cmath>

namespace eng {

void Graphics::fillRect(double x, double y, double w, double h, uint32_t color, double alpha) {
    commands_.push_back({GraphicsCommand::Rect, color, alpha, {x, y, w, h}, 0, 0, {}});
    ++revision_;
}

void Graphics::fillRoundRect(double x, double y, double w, double h, double radius, uint32_t color, double alpha) {
    commands_.push_back({GraphicsCommand::RoundRect, color, alpha, {x, y, w, h}, radius, 0, {}});
    ++revision_;
}

void Graphics::fillEllipse(double x, double y, double w, double h, uint32_t color, double alpha) {
    commands_.push_back({GraphicsCommand::Ellipse, color, alpha, {x, y, w, h}, 0, 0, {}});
    ++revision_;
}

void Graphics::fillPolygon(std::vector<Point> pts, uint32_t color, double alpha) {
    GraphicsCommand c{GraphicsCommand::Polygon, color, alpha, {}, 0, 0, std::move(pts)};
    commands_.push_back(std::move(c));
    ++revision_;
}

void Graphics::line(std::vector<Point> pts, double width, uint32_t color, double alpha) {
    GraphicsCommand c{GraphicsCommand::Polyline, color, alpha, {}, 0, width, std::move(pts)};
    commands_.push_back(std::move(c));
    ++revision_;
}

Rect Graphics::bounds() const {
    Rect r;
    for (auto& c : commands_) {
        if (c.kind == GraphicsCommand::Polygon || c.kind == GraphicsCommand::Polyline) {
            if (c.points.empty()) continue;
            double l = c.points[0].x, t = c.points[0].y, rr = l, b = t;
            for (auto& p : c.points) {
                l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), b = std::max(b, p.y);
            }
            // A stroke lies half on each side of its path: (0, 0) to (10, 0) with width 4 gives x
            // -2, y -2, width 14, height 4. A flat box, as from a level line of width 0, counts as
            // empty and adds nothing to the union.
            double hw = c.kind == GraphicsCommand::Polyline ? c.lineWidth / 2 : 0;
            r = r.united({l - hw, t - hw, rr - l + 2 * hw, b - t + 2 * hw});
        } else {
            r = r.united(c.rect);
        }
    }
    return r;
}

namespace {
bool inPolygon(const std::vector<Point>& pts, Point p) {
    bool in = false;
    // Even-odd rule: each edge crossed by a ray going right from p flips the answer. j trails i
    // and starts at the last point, so the closing edge counts without the first point being
    // repeated.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        // The edge's ends must lie on different sides of p.y. This skips horizontal edges, which
        // would divide by zero below, and counts a vertex shared by two edges correctly.
        if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
            (p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x))
            in = !in;
    }
    return in;
}

bool inRoundRect(const Rect& r, double rad, Point p) {
    if (!r.contains(p)) return false;
    // Without this cap the lower clamp bounds could exceed the upper ones. A 20 by 10 box with
    // radius 8 uses 5.
    rad = std::min({rad, r.width / 2, r.height / 2});
    // (cx, cy) is the nearest point of the box shrunk by the radius. Away from the corners the
    // distance to it is within the radius anyway, so only the corners are cut.
    double cx = std::clamp(p.x, r.x + rad, r.right() - rad);
    double cy = std::clamp(p.y, r.y + rad, r.bottom() - rad);
    double dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= rad * rad;
}
}  // namespace

bool Graphics::hits(Point p) const {
    for (auto& c : commands_) {
        switch (c.kind) {
            case GraphicsCommand::Rect:
                if (c.rect.contains(p)) return true;
                break;
            case GraphicsCommand::RoundRect:
                if (inRoundRect(c.rect, c.radius, p)) return true;
                break;
            case GraphicsCommand::Ellipse: {
                double rx = c.rect.width / 2, ry = c.rect.height / 2;
                // A flat ellipse takes no hits, and the divisions below need radii above 0.
                if (rx <= 0 || ry <= 0) break;
                // Scales the ellipse to a unit circle: in a 20 by 10 box at the origin, (15, 5)
                // becomes (0.5, 0) and hits.
                double dx = (p.x - (c.rect.x + rx)) / rx, dy = (p.y - (c.rect.y + ry)) / ry;
                if (dx * dx + dy * dy <= 1) return true;
                break;
            }
            case GraphicsCommand::Polygon:
                if (c.points.size() >= 3 && inPolygon(c.points, p)) return true;
                break;
            case GraphicsCommand::Polyline:
                break;
        }
    }
    return false;
}

}  // namespace eng
