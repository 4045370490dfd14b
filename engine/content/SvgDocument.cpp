/*
 * Reads an SVG text once, then answers for single elements: where one lies in stage units, and
 * what a document showing it alone looks like. SvgDocument::parse checks the size, works out how
 * the viewBox maps to the stage, and indexes the elements by id. The box method gathers the
 * transforms and paint of an element's ancestors and hands them to Measure, which walks the
 * element and feeds its points to an Extent. The fragment method starts from that box and copies
 * the element with its surroundings into a new document. The id index holds handles into doc_, so
 * it is only good while that tree lives.
 */
#include "engine/content/SvgDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/content/SvgOpacity.h"
#include "engine/services/Xml.h"
#include "engine/text/Decimal.h"

namespace eng {

namespace {

// Deeper than any drawing needs; a file nested further is refused rather than walked.
constexpr int kMaxDepth = 256;
// A <use> can point at a group that contains it. After 16 references followed in a row the walk
// stops going deeper, so such a loop ends.
constexpr int kMaxUseChain = 16;

// Drops a namespace prefix, so "svg:rect" and "rect" are treated alike. The view points into the
// node's own name and must not outlive the document.
std::string_view localName(const pugi::xml_node& n) {
    std::string_view s = n.name();
    if (auto c = s.find(':'); c != std::string_view::npos) s = s.substr(c + 1);
    return s;
}

// The comma counts as a space, so "1,2", "1 2" and "1 , 2" all read as the same two numbers.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// Numbers as SVG writes them: "10-5", "0.5.5", "1e-3" are all separate numbers.
class NumberReader {
public:
    // Keeps a view, not a copy: the text has to outlive the reader.
    explicit NumberReader(std::string_view s) : s_(s) {}
    void skip() {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
    }
    // Skips separators first, so a trailing space or comma does not look like one more number.
    bool atEnd() {
        skip();
        return i_ >= s_.size();
    }
    // Gives '\0' at the end of the text and consumes nothing but separators.
    char peek() {
        skip();
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    // Has no bounds check of its own; call it only after peek has returned a real character.
    void advance() { ++i_; }
    bool number(double& v) {
        skip();
        // A leading plus is stepped over here, so readDecimal starts at what follows it.
        if (i_ < s_.size() && s_[i_] == '+') ++i_;
        auto r = readDecimal(s_.data() + i_, s_.data() + s_.size());
        // On failure v keeps its old value and the reader does not move past the bad text, so a
        // caller that loops has to stop here or it would spin forever.
        if (!r.ok || !std::isfinite(r.value)) return false;
        v = r.value;
        i_ = size_t(r.end - s_.data());
        return true;
    }
    // An arc flag: a lone 0 or 1, which may stand right against the next number.
    bool flag(double& v) {
        skip();
        if (i_ < s_.size() && (s_[i_] == '0' || s_[i_] == '1')) {
            // Takes exactly one character. In "a5 5 0 0110 10" the run "0110" gives the flags 0
            // and 1 and then the number 10; number() would swallow it whole.
            v = s_[i_++] - '0';
            return true;
        }
        return false;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// Stops at the first thing that is not a number and keeps what came before: "10 20 x 30" gives 10
// and 20.
std::vector<double> numberList(std::string_view s) {
    std::vector<double> out;
    NumberReader r(s);
    double v;
    while (!r.atEnd() && r.number(v)) out.push_back(v);
    return out;
}

// A property from the attribute or the style attribute ("stroke:#000; stroke-width:2").
std::string property(const pugi::xml_node& n, std::string_view name) {
    // The style attribute is searched first because it outranks the plain attribute, as in CSS. An
    // empty result means the element itself says nothing; what it inherits is the business of
    // inherit().
    std::string_view style = n.attribute("style").value();
    size_t pos = 0;
    while (pos < style.size()) {
        size_t end = style.find(';', pos);
        if (end == std::string_view::npos) end = style.size();
        std::string_view decl = style.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        auto trim = [](std::string_view t) {
            while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
            while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
            return t;
        };
        // The whole name has to match, so a search for "stroke" passes over "stroke-width".
        if (trim(decl.substr(0, colon)) == name) return std::string(trim(decl.substr(colon + 1)));
    }
    // pugixml wants a null-terminated name, which a string_view does not promise, hence the copy.
    std::string key(name);
    if (auto a = n.attribute(key.c_str())) return a.value();
    return {};
}

// Looks at the element's own display only. A layer with visibility="hidden" is still measured.
bool hidden(const pugi::xml_node& n) { return property(n, "display") == "none"; }

// Transforms multiply left to right, so the last one written acts on the point first:
// "translate(10,0) scale(2)" takes x = 3 to 6 and then to 16. A missing or empty list leaves the
// matrix as it starts, without effect.
Matrix parseTransform(std::string_view s) {
    Matrix m;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        size_t open = s.find('(', i);
        // A transform without its brackets ends the reading; those already read stay in force.
        if (open == std::string_view::npos) break;
        size_t close = s.find(')', open);
        if (close == std::string_view::npos) break;
        std::string_view name = s.substr(i, open - i);
        while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
        std::vector<double> a = numberList(s.substr(open + 1, close - open - 1));
        i = close + 1;
        Matrix t;
        // Arguments left out take a default: translate(5) moves y by 0, and scale(2) uses 2 for
        // both axes.
        auto arg = [&](size_t k, double d) { return k < a.size() ? a[k] : d; };
        if (name == "matrix" && a.size() == 6) t = {a[0], a[1], a[2], a[3], a[4], a[5]};
        else if (name == "translate") t = {1, 0, 0, 1, arg(0, 0), arg(1, 0)};
        else if (name == "scale") t = {arg(0, 1), 0, 0, arg(1, arg(0, 1)), 0, 0};
        else if (name == "rotate") {
            double r = arg(0, 0) * M_PI / 180, cx = arg(1, 0), cy = arg(2, 0);
            Matrix rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Moves the centre to the origin, turns, and moves back: rotate(90, 10, 10) takes (20,
            // 10) to (10, 20).
            t = Matrix{1, 0, 0, 1, cx, cy} * rot * Matrix{1, 0, 0, 1, -cx, -cy};
        } else if (name == "skewX") t = {1, 0, std::tan(arg(0, 0) * M_PI / 180), 1, 0, 0};
        else if (name == "skewY") t = {1, std::tan(arg(0, 0) * M_PI / 180), 0, 1, 0, 0};
        m = m * t;
    }
    return m;
}

// Takes the first number of the attribute, or d when the attribute is missing or does not start
// with one.
double num(const pugi::xml_node& n, const char* a, double d = 0) {
    auto v = numberList(n.attribute(a).value());
    return v.empty() ? d : v[0];
}

// Gathers the extent of drawn geometry in stage units.
class Extent {
public:
    void add(Point p, double pad) {
        // One infinite coordinate would stretch the box without limit, so such a point is dropped
        // and the others still count.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        l_ = std::min(l_, p.x - pad), t_ = std::min(t_, p.y - pad);
        r_ = std::max(r_, p.x + pad), b_ = std::max(b_, p.y + pad);
        any_ = true;
    }
    // Tells "nothing was added" apart from a box of zero size, which a single point without
    // padding gives.
    std::optional<Rect> rect() const {
        if (!any_) return std::nullopt;
        return Rect{l_, t_, r_ - l_, b_ - t_};
    }

private:
    // The edges start inside out, so the first point added sets all four.
    double l_ = 1e300, t_ = 1e300, r_ = -1e300, b_ = -1e300;
    bool any_ = false;
};

// The part of an element's paint that widens its box. The defaults are SVG's own: no stroke, and a
// width of 1 once there is one.
struct Paint {
    bool stroked = false;
    double strokeWidth = 1;
};

// Works on a copy, so a child's paint never reaches its siblings. An unstated property leaves the
// parent's value, "none" switches an inherited stroke off, and a width that svgLength cannot read
// is ignored.
Paint inherit(Paint p, const pugi::xml_node& n) {
    std::string s = property(n, "stroke");
    if (!s.empty()) p.stroked = s != "none" && s != "transparent";
    std::string w = property(n, "stroke-width");
    if (!w.empty())
        if (auto v = svgLength(w)) p.strokeWidth = *v;
    return p;
}

// Walks an element and what it draws, collecting points. The extent and the visit count add up
// over the object's life, so each box needs a fresh Measure; the id map is held by reference and
// must outlive it.
class Measure {
public:
    Measure(const pugi::xml_node& root, const std::map<std::string, pugi::xml_node, std::less<>>& ids)
        : root_(root), ids_(ids) {}

    // The element drawn under `m` with the paint it inherits.
    void element(const pugi::xml_node& n, Matrix m, Paint paint, int depth, int uses) {
        // Uses of groups of uses could multiply without end: the walk has a budget.
        if (depth > kMaxDepth || ++visited_ > kMaxVisits) return;
        std::string_view name = localName(n);
        // These draw nothing where they stand. A symbol is drawn only through a <use>, which is
        // why that branch below visits the symbol's children itself.
        if (name == "defs" || name == "clipPath" || name == "mask" || name == "marker" || name == "pattern" ||
            name == "symbol" || name == "linearGradient" || name == "radialGradient" || name == "filter" ||
            name == "style" || name == "title" || name == "desc" || name == "metadata")
            return;
        // The element's own transform has to be in m before the padding is worked out and before
        // any point is added.
        m = m * parseTransform(n.attribute("transform").value());
        paint = inherit(paint, n);
        // Half the stroke width, scaled by the square root of the area scale, one figure for both
        // axes. With a stroke of 3 under scale(2, 8) that is 1.5 × √16 = 6.
        double pad = paint.stroked ? paint.strokeWidth / 2 * std::sqrt(std::abs(m.a * m.d - m.b * m.c)) : 0;
        auto pt = [&](double x, double y) { ext_.add(m.apply({x, y}), pad); };
        if (name == "g" || name == "a" || name == "switch" || name == "svg") {
            // Hiding is tested on the children and not on the element passed in, so an element
            // asked for by id is measured even when it is hidden itself.
            for (auto c : n.children())
                if (c.type() == pugi::node_element && !hidden(c)) element(c, m, paint, depth + 1, uses);
        } else if (name == "rect" || name == "image") {
            double x = num(n, "x"), y = num(n, "y"), w = num(n, "width"), h = num(n, "height");
            // All four corners are needed, since under a rotation any of them can be the
            // outermost. A rectangle without width or height draws nothing and adds no point.
            if (w > 0 && h > 0) pt(x, y), pt(x + w, y), pt(x, y + h), pt(x + w, y + h);
        } else if (name == "circle" || name == "ellipse") {
            double cx = num(n, "cx"), cy = num(n, "cy");
            double rx = name == "circle" ? num(n, "r") : num(n, "rx"), ry = name == "circle" ? rx : num(n, "ry");
            if (rx > 0 && ry > 0)
                for (int k = 0; k < 72; ++k) {
                    // One point every 5 degrees. Upright shapes hit their four extremes exactly (k
                    // = 0, 18, 36, 54); turned ones fall short by at most about 0.1% of the
                    // radius.
                    double a = k * 2 * M_PI / 72;
                    pt(cx + rx * std::cos(a), cy + ry * std::sin(a));
                }
        } else if (name == "line") {
            pt(num(n, "x1"), num(n, "y1"));
            pt(num(n, "x2"), num(n, "y2"));
        } else if (name == "polygon" || name == "polyline") {
            auto v = numberList(n.attribute("points").value());
            // Points come in pairs; a lone last number is left out.
            for (size_t k = 0; k + 1 < v.size(); k += 2) pt(v[k], v[k + 1]);
        } else if (name == "path") {
            path(n.attribute("d").value(), m, pad);
        } else if (name == "text") {
            text(n, m, pad);
        } else if (name == "use") {
            std::string_view href = n.attribute("href").value();
            // The plain href wins over the older xlink:href when both are given.
            if (href.empty()) href = n.attribute("xlink:href").value();
            // Only references within this document ("#id") are followed.
            if (uses < kMaxUseChain && href.size() > 1 && href.front() == '#') {
                auto it = ids_.find(href.substr(1));
                if (it != ids_.end()) {
                    // The x and y of a <use> act as one more translation inside its own transform,
                    // so they multiply after m.
                    Matrix t{1, 0, 0, 1, num(n, "x"), num(n, "y")};
                    pugi::xml_node target = it->second;
                    if (localName(target) == "symbol") {
                        for (auto c : target.children())
                            if (c.type() == pugi::node_element) element(c, m * t, paint, depth + 1, uses + 1);
                    } else {
                        // The target inherits paint from the <use>, not from the place where it
                        // was defined.
                        element(target, m * t, paint, depth + 1, uses + 1);
                    }
                }
            }
        }
    }

    std::optional<Rect> rect() const { return ext_.rect(); }

private:
    // The texts of an element and of every element in it (a <text> with <tspan>s), in order.
    static std::string allText(const pugi::xml_node& n) {
        std::string out;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
            else if (c.type() == pugi::node_element) out += allText(c);
        }
        return out;
    }

    // Text is measured roughly: 0.6 em per character, ascent 0.8 em, descent 0.25 em.
    void text(const pugi::xml_node& n, const Matrix& m, double pad) {
        // SVG's usual default size, kept when font-size is missing or in a unit svgLength does not
        // take.
        double size = 16;
        if (auto v = svgLength(property(n, "font-size"))) size = *v;
        std::string content = allText(n);
        size_t chars = 0;
        // Counts characters rather than bytes: UTF-8 continuation bytes (10xxxxxx) are passed
        // over, so a two-byte "é" counts once. White space is not counted.
        for (unsigned char c : content)
            if ((c & 0xC0) != 0x80 && !std::isspace(c)) ++chars;
        double w = 0.6 * size * double(chars);
        double x = num(n, "x"), y = num(n, "y");
        std::string anchor = property(n, "text-anchor");
        // The anchor says which part of the text sits at x. Five characters at size 20 are 60
        // wide, so "middle" at x = 100 starts them at 70.
        if (anchor == "middle") x -= w / 2;
        else if (anchor == "end") x -= w;
        // y is the baseline: at size 20 and y = 50 the box runs from 34 to 55.
        for (Point p : {Point{x, y - 0.8 * size}, Point{x + w, y - 0.8 * size}, Point{x, y + 0.25 * size},
                        Point{x + w, y + 0.25 * size}})
            ext_.add(m.apply(p), pad);
    }

    // Follows the path data with a current point, as a drawing program would, and adds each
    // segment's extent. Data that breaks off or makes no sense ends the walk, and the segments
    // measured before it still count.
    void path(std::string_view d, const Matrix& m, double pad) {
        NumberReader r(d);
        char cmd = 0;
        Point cur{0, 0}, start{0, 0}, lastCtrl{0, 0};
        char lastCmd = 0;
        auto add = [&](Point p) { ext_.add(m.apply(p), pad); };
        // The control points are transformed first, because the extremes wanted are those along
        // the stage's axes, and a turned curve has them elsewhere. Only the end point and the
        // turning points are added; the start was added by the segment before.
        auto cubic = [&](Point p0, Point p1, Point p2, Point p3) {
            Point q[4] = {m.apply(p0), m.apply(p1), m.apply(p2), m.apply(p3)};
            ext_.add(q[3], pad);
            for (int axis = 0; axis < 2; ++axis) {
                auto c = [&](int k) { return axis ? q[k].y : q[k].x; };
                // A third of the curve's derivative, as a·t² + b·t + cc; its roots are where the
                // curve turns on this axis. For y values 0, -40, -40, 0 it gives a = 0, b = 80, cc
                // = -40, so t = 0.5 and y = -30: the box stops short of the control points.
                double a = -c(0) + 3 * c(1) - 3 * c(2) + c(3), b = 2 * (c(0) - 2 * c(1) + c(2)), cc = c(1) - c(0);
                std::vector<double> ts;
                // With no square term the equation is linear, and the quadratic formula would
                // divide by zero.
                if (std::abs(a) < 1e-12) {
                    if (std::abs(b) > 1e-12) ts.push_back(-cc / b);
                } else {
                    double disc = b * b - 4 * a * cc;
                    if (disc >= 0) {
                        ts.push_back((-b + std::sqrt(disc)) / (2 * a));
                        ts.push_back((-b - std::sqrt(disc)) / (2 * a));
                    }
                }
                for (double t : ts) {
                    // Roots outside the curve's run do not belong to it. Written this way round,
                    // the test also drops a NaN.
                    if (!(t > 0 && t < 1)) continue;
                    double u = 1 - t;
                    Point p{u * u * u * q[0].x + 3 * u * u * t * q[1].x + 3 * u * t * t * q[2].x + t * t * t * q[3].x,
                            u * u * u * q[0].y + 3 * u * u * t * q[1].y + 3 * u * t * t * q[2].y + t * t * t * q[3].y};
                    ext_.add(p, pad);
                }
            }
        };
        // Turns the end-point form of an SVG arc into a centre, a start angle and a sweep, then
        // samples it.
        auto arc = [&](Point p0, double rx, double ry, double phiDeg, bool large, bool sweep, Point p1) {
            rx = std::abs(rx), ry = std::abs(ry);
            // An arc with a zero radius is a straight line, so its end point is enough.
            if (rx < 1e-12 || ry < 1e-12) {
                add(p1);
                return;
            }
            double phi = phiDeg * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
            double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
            // Half the chord, seen in the ellipse's own unrotated axes.
            double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
            double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
            // Radii too short to span the two points grow until they just do. From (0,0) to (20,0)
            // with radius 5, lambda is 100 / 25 = 4 and both radii double to 10.
            if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
            double num2 = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
            double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
            // After that growth rounding can leave num2 slightly below zero, and its square root
            // would be NaN.
            double k = den > 0 ? std::sqrt(std::max(0.0, num2 / den)) : 0;
            // Two centres fit the same end points and radii; the two flags together choose the
            // side.
            if (large == sweep) k = -k;
            double cxp = k * rx * y1 / ry, cyp = -k * ry * x1 / rx;
            double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;
            auto angle = [](double ux, double uy, double vx, double vy) {
                return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
            };
            double t0 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
            double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
            // atan2 gives the shorter way round. The sweep flag fixes the direction, so 90 degrees
            // against it becomes -270.
            if (!sweep && dt > 0) dt -= 2 * M_PI;
            else if (sweep && dt < 0) dt += 2 * M_PI;
            for (int s = 0; s <= 48; ++s) {
                double t = t0 + dt * s / 48;
                add({cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn, cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs});
            }
        };
        while (!r.atEnd()) {
            char c = r.peek();
            if (std::isalpha(static_cast<unsigned char>(c))) {
                // The letter stays in cmd, so further numbers without a letter repeat the command.
                cmd = c;
                r.advance();
                if (cmd == 'Z' || cmd == 'z') {
                    // Closing returns to where the subpath began, and a relative command after it
                    // counts from there. Z takes no numbers; any that follow it end the walk in
                    // the last branch.
                    cur = start;
                    lastCmd = cmd;
                    continue;
                }
            } else if (!cmd) {
                return;  // numbers before any command: a broken path draws nothing more
            }
            bool rel = std::islower(static_cast<unsigned char>(cmd));
            char up = char(std::toupper(static_cast<unsigned char>(cmd)));
            // Lower-case commands count from the current point, upper-case ones from the origin.
            Point base = rel ? cur : Point{0, 0};
            double v[7];
            auto read = [&](int count) {
                for (int k = 0; k < count; ++k)
                    if (!r.number(v[k])) return false;
                return true;
            };
            if (up == 'M' || up == 'L' || up == 'T') {
                if (!read(2)) return;
                Point p{base.x + v[0], base.y + v[1]};
                if (up == 'T') {
                    bool smooth = lastCmd == 'Q' || lastCmd == 'T';
                    // T mirrors the previous control point about the current point: with cur (10,
                    // 0) and lastCtrl (5, 8) it is (15, -8). After anything but Q or T there is
                    // nothing to mirror, and the current point serves.
                    Point c1 = smooth ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
                    // A quadratic curve is the cubic whose control points lie two thirds of the
                    // way from each end to the quadratic one, so cubic() serves both.
                    cubic(cur, {cur.x + 2.0 / 3 * (c1.x - cur.x), cur.y + 2.0 / 3 * (c1.y - cur.y)},
                          {p.x + 2.0 / 3 * (c1.x - p.x), p.y + 2.0 / 3 * (c1.y - p.y)}, p);
                    // The quadratic's own control point is kept, not the raised ones, since the
                    // next T mirrors this one.
                    lastCtrl = c1;
                } else {
                    add(p);
                }
                if (up == 'M') {
                    start = p;
                    // Pairs after the first in an M are lines, so "M0 0 10 0" draws one and start
                    // stays at (0, 0).
                    cmd = rel ? 'l' : 'L';
                }
                cur = p;
            } else if (up == 'H' || up == 'V') {
                if (!read(1)) return;
                // Only one coordinate changes; the other carries over from the current point.
                if (up == 'H') cur.x = base.x + v[0];
                else cur.y = (rel ? cur.y : 0) + v[0];
                add(cur);
            } else if (up == 'C' || up == 'S') {
                Point c1, c2, p;
                if (up == 'C') {
                    if (!read(6)) return;
                    c1 = {base.x + v[0], base.y + v[1]}, c2 = {base.x + v[2], base.y + v[3]}, p = {base.x + v[4], base.y + v[5]};
                } else {
                    if (!read(4)) return;
                    bool smooth = lastCmd == 'C' || lastCmd == 'S';
                    // S leaves out its first control point, which mirrors the last one of a C or S
                    // before it.
                    c1 = smooth ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
                    c2 = {base.x + v[0], base.y + v[1]}, p = {base.x + v[2], base.y + v[3]};
                }
                cubic(cur, c1, c2, p);
                lastCtrl = c2;
                cur = p;
            } else if (up == 'Q') {
                if (!read(4)) return;
                Point c1{base.x + v[0], base.y + v[1]}, p{base.x + v[2], base.y + v[3]};
                cubic(cur, {cur.x + 2.0 / 3 * (c1.x - cur.x), cur.y + 2.0 / 3 * (c1.y - cur.y)},
                      {p.x + 2.0 / 3 * (c1.x - p.x), p.y + 2.0 / 3 * (c1.y - p.y)}, p);
                lastCtrl = c1;
                cur = p;
            } else if (up == 'A') {
                // The two flags need their own reader because they may be written without a space
                // after them.
                if (!r.number(v[0]) || !r.number(v[1]) || !r.number(v[2]) || !r.flag(v[3]) || !r.flag(v[4]) ||
                    !r.number(v[5]) || !r.number(v[6]))
                    return;
                Point p{base.x + v[5], base.y + v[6]};
                arc(cur, v[0], v[1], v[2], v[3] != 0, v[4] != 0, p);
                cur = p;
            } else {
                return;
            }
            // Stored in upper case, so that the mirroring tests treat relative and absolute
            // commands alike.
            lastCmd = up;
        }
    }

    // Depth and chain limits alone do not bound the work: ten uses at each of several levels
    // multiply by ten every time. Once the budget is spent, further elements add nothing to the
    // box.
    static constexpr int kMaxVisits = 200000;
    pugi::xml_node root_;
    const std::map<std::string, pugi::xml_node, std::less<>>& ids_;
    Extent ext_;
    int visited_ = 0;
};

// Drops what hides an element: display="none", visibility="hidden" and their style forms.
void unhide(pugi::xml_node n) {
    // Changes this node only, not its descendants, so layers hidden inside a shown element stay
    // hidden. It edits the tree it is given, so fragment calls it on copies.
    n.remove_attribute("display");
    n.remove_attribute("visibility");
    if (auto style = n.attribute("style")) {
        std::string_view s = style.value();
        std::string kept;
        size_t pos = 0;
        while (pos < s.size()) {
            size_t end = s.find(';', pos);
            if (end == std::string_view::npos) end = s.size();
            std::string_view decl = s.substr(pos, end - pos);
            pos = end + 1;
            std::string_view key = decl.substr(0, decl.find(':'));
            while (!key.empty() && isSpace(key.front())) key.remove_prefix(1);
            while (!key.empty() && isSpace(key.back())) key.remove_suffix(1);
            // An empty key comes from a doubled or trailing semicolon and is dropped too.
            // "display:none;fill:#fff" becomes "fill:#fff".
            if (key == "display" || key == "visibility" || key.empty()) continue;
            if (!kept.empty()) kept += ';';
            kept += decl;
        }
        // The views above point into the attribute's old value, so it is replaced only after the
        // loop is done with them.
        style.set_value(kept.c_str());
    }
}

// Ten significant digits: the stream's default six would turn 12345.678 into 12345.7 and shift the
// crop.
std::string fmt(double v) {
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

}  // namespace

std::shared_ptr<SvgDocument> SvgDocument::parse(std::string text, std::string* error) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<SvgDocument> d(new SvgDocument());
    // Has to come before the text is moved into the document two steps below.
    auto info = readSvgInfo(text, error);
    if (!info) return nullptr;
    d->size_ = *info;
    d->text_ = std::move(text);
    if (!d->doc_.load_buffer(d->text_.data(), d->text_.size(), kXmlParseFlags, pugi::encoding_auto)) {
        if (error) *error = "not well-formed XML";
        return nullptr;
    }
    pugi::xml_node root = d->doc_.document_element();
    std::vector<double> vb = numberList(root.attribute("viewBox").value());
    // Without a usable viewBox the scales stay 1 and the offsets 0, so user units are stage units.
    if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) {
        double sx = info->width / vb[2], sy = info->height / vb[3];
        d->vbX_ = vb[0], d->vbY_ = vb[1];
        if (std::string_view(root.attribute("preserveAspectRatio").value()).substr(0, 4) == "none") {
            d->scaleX_ = sx, d->scaleY_ = sy;
        } else {  // xMidYMid meet
            // One scale for both axes, the spare room split evenly. A 100 × 100 viewBox in a 200 ×
            // 100 picture gets scale 1 and offX 50.
            double s = std::min(sx, sy);
            d->scaleX_ = d->scaleY_ = s;
            d->offX_ = (info->width - vb[2] * s) / 2, d->offY_ = (info->height - vb[3] * s) / 2;
        }
    }
    // Every id, walked without recursion so that no nesting can exhaust the stack.
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        // Refusing deep files here also protects the recursive walks over the same tree later,
        // such as Measure's.
        if (depth > kMaxDepth) {
            if (error) *error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return nullptr;
        }
        // Stores a handle, not a copy, so later changes to the tree show through the index.
        if (auto id = n.attribute("id")) d->ids_.emplace(id.value(), n);
        for (auto c : n.children())
            if (c.type() == pugi::node_element) stack.push_back({c, depth + 1});
    }
    // Opacity where it costs nothing to draw, in the document and in its text.
    d->textStale_ = foldOpacities(root) > 0;
    return d;
}

// The document is written out at most once. After that text_ no longer changes, so the returned
// reference stays good as long as the object does.
const std::string& SvgDocument::text() const {
    if (textStale_) {
        std::ostringstream s;
        // Raw output adds no line breaks or indents, which inside a <text> could show.
        doc_.save(s, "", pugi::format_raw | pugi::format_no_declaration);
        text_ = s.str();
        textStale_ = false;
    }
    return text_;
}

Point SvgDocument::toStage(Point u) const {
    return {(u.x - vbX_) * scaleX_ + offX_, (u.y - vbY_) * scaleY_ + offY_};
}
// Undoes the mapping box starts its matrix with, so the two must change together: with scale 1 and
// offX 50, stage (100, 50) is user (50, 50). The divisions rely on parse taking the scales from
// positive sizes only.
Point SvgDocument::toUser(Point s) const {
    return {(s.x - offX_) / scaleX_ + vbX_, (s.y - offY_) / scaleY_ + vbY_};
}

std::optional<Rect> SvgDocument::box(std::string_view id) const {
    auto it = ids_.find(id);
    if (it == ids_.end()) return std::nullopt;
    pugi::xml_node target = it->second;
    // What the ancestors pass down: their transforms and their paint.
    std::vector<pugi::xml_node> chain;
    for (auto p = target.parent(); p && p != doc_; p = p.parent()) chain.push_back(p);
    // User units to stage units as one matrix: (x - vbX_) * scaleX_ + offX_, multiplied out, and
    // the same for y.
    Matrix m{scaleX_, 0, 0, scaleY_, offX_ - vbX_ * scaleX_, offY_ - vbY_ * scaleY_};
    Paint paint;
    // The chain was gathered from the inside out; it is applied from the outermost in, so that
    // transforms nest properly and the nearest paint wins.
    for (auto a = chain.rbegin(); a != chain.rend(); ++a) {
        if (*a != doc_.document_element()) m = m * parseTransform(a->attribute("transform").value());
        paint = inherit(paint, *a);
    }
    Measure measure(doc_.document_element(), ids_);
    // The target's own transform and paint are left to element(), which would otherwise apply them
    // twice. The depth starts at the number of ancestors, so the limit counts from the document's
    // root.
    measure.element(target, m, paint, int(chain.size()), 0);
    auto r = measure.rect();
    // A flat box counts as nothing drawn: a level line has no height unless its stroke gives it
    // some.
    if (!r || !(r->width > 0) || !(r->height > 0)) return std::nullopt;
    return r;
}

std::optional<SvgDocument::Fragment> SvgDocument::fragment(std::string_view id, double margin) const {
    // A box also proves that the id exists, which is why the lookup below goes unchecked.
    auto b = box(id);
    if (!b) return std::nullopt;
    // The margin goes on both sides: 50 × 20 at (10, 10) with margin 5 becomes 60 × 30 at (5, 5).
    Rect box{b->x - margin, b->y - margin, b->width + 2 * margin, b->height + 2 * margin};
    pugi::xml_node target = ids_.find(id)->second;
    pugi::xml_node root = doc_.document_element();

    pugi::xml_document out;
    pugi::xml_node outRoot = out.append_child(root.name());
    for (auto a : root.attributes()) {
        std::string_view n = a.name();
        // These four are written anew below, and copying them would give the root each one twice.
        // The rest, namespace declarations among them, is needed for the copied elements to read
        // the same.
        if (n == "width" || n == "height" || n == "viewBox" || n == "preserveAspectRatio") continue;
        outRoot.append_attribute(a.name()) = a.value();
    }
    Point u0 = toUser({box.x, box.y}), u1 = toUser({box.right(), box.bottom()});
    outRoot.append_attribute("width") = fmt(box.width).c_str();
    outRoot.append_attribute("height") = fmt(box.height).c_str();
    // The size is in stage units and the viewBox in user units: at scale 2 a box of 100 × 50 shows
    // 50 × 25 of the drawing.
    outRoot.append_attribute("viewBox") =
        (fmt(u0.x) + " " + fmt(u0.y) + " " + fmt(u1.x - u0.x) + " " + fmt(u1.y - u0.y)).c_str();
    // Lets each axis keep its own scale, as in a full picture whose scaleX_ and scaleY_ differ.
    outRoot.append_attribute("preserveAspectRatio") = "none";
    unhide(outRoot);

    // Every <defs> and <style> outside the element: gradients, clip paths and symbols it uses.
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (auto c : n.children()) {
            // The target is copied whole at the end, with any <defs> inside it; collecting those
            // here too would repeat their ids.
            if (c.type() != pugi::node_element || c == target) continue;
            std::string_view name = localName(c);
            // A copy brings the whole subtree, so the walk does not go into it.
            if (name == "defs" || name == "style") outRoot.append_copy(c);
            else stack.push_back(c);
        }
    }
    // The ancestors, shallow, in order, shown.
    std::vector<pugi::xml_node> chain;
    // The root is left out because outRoot already stands for it.
    for (auto p = target.parent(); p && p != root && p != doc_; p = p.parent()) chain.push_back(p);
    pugi::xml_node at = outRoot;
    for (auto a = chain.rbegin(); a != chain.rend(); ++a) {
        pugi::xml_node copy = at.append_child(a->name());
        // The copied attributes carry the transforms, paint and classes that the target depends
        // on.
        for (auto attr : a->attributes()) copy.append_attribute(attr.name()) = attr.value();
        unhide(copy);
        at = copy;
    }
    // append_copy returns the new node, so only the copy is shown and the document itself stays as
    // it was.
    unhide(at.append_copy(target));

    std::ostringstream s;
    out.save(s, "", pugi::format_raw | pugi::format_no_declaration);
    return Fragment{s.str(), box};
}

}  // namespace eng
