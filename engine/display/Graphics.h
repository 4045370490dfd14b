#pragma once
// Vector drawing by code: filled rectangles, rounded rectangles, ellipses and polygons, and
// stroked lines. A fill with alpha 0 is invisible but still takes hits by its geometry.
#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"

namespace eng {

struct GraphicsCommand {
    enum Kind { Rect, RoundRect, Ellipse, Polygon, Polyline } kind;
    uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
    eng::Rect rect;          // Rect, RoundRect, Ellipse: the box
    double radius = 0;       // RoundRect corner radius
    double lineWidth = 0;    // Polyline
    std::vector<Point> points;  // Polygon, Polyline
};

class Graphics {
public:
    void clear() { commands_.clear(), ++revision_; }
    void fillRect(double x, double y, double w, double h, uint32_t color, double alpha = 1);
    void fillRoundRect(double x, double y, double w, double h, double radius, uint32_t color, double alpha = 1);
    void fillEllipse(double x, double y, double w, double h, uint32_t color, double alpha = 1);
    void fillCircle(double cx, double cy, double r, uint32_t color, double alpha = 1) {
        fillEllipse(cx - r, cy - r, 2 * r, 2 * r, color, alpha);
    }
    void fillPolygon(std::vector<Point> pts, uint32_t color, double alpha = 1);
    void line(std::vector<Point> pts, double width, uint32_t color, double alpha = 1);

    const std::vector<GraphicsCommand>& commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }
    Rect bounds() const;
    // Whether a point in the owner's space lies inside a fill (lines do not take hits).
    bool hits(Point p) const;
    uint64_t revision() const { return revision_; }

private:
    std::vector<GraphicsCommand> commands_;
    uint64_t revision_ = 0;
};

}  // namespace eng
