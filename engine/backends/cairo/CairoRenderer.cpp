#include "engine/backends/cairo/CairoRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/backends/cairo/PangoText.h"
#include "engine/display/Art.h"
#include "engine/display/DrawRules.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {

using namespace draw;

constexpr double kTextSlack = 2;    // stage units that glyphs may overhang a text box by
constexpr int kMaxTextBitmap = 4096;  // pixels across or down; larger fields draw directly
// Limit for each side of the output: setOutputSize clamps to it, renderStageToPng refuses sizes
// beyond it.
constexpr int kMaxOutput = 16384;

// cairo's fields come in the same order: x' = a·x + c·y + tx and y' = b·x + d·y + ty.
cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
}

void setColor(cairo_t* cr, uint32_t rgb, double alpha) {
    // The colour is 0xRRGGBB and any higher byte is ignored: 0xFF8000 gives 1, about 0.5 and 0.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The raster scales for art drawn with matrix m on an output of dsx, dsy pixels per stage unit.
// No raster holds more than one stage's worth of pixels: art zoomed in beyond that is drawn
// from the largest raster within it, scaled down alike across and down (only a part of it is
// on the screen, and memory stays flat through the zoom). A full-stage layer zoomed in is then
// one raster at the output's scale for the whole zoom: at four stages, the few layers a
// cutscene zooms, with what rooms fetch ahead of it, took 30 MiB more at their peak, and at two
// the cutscenes that zoom several full-stage layers at once (the hidden room, the mirror) held
// 28-32 MiB of rasters on the screen, for pictures that look nearly the same.
constexpr double kLargestRasterStageAreas = 1;

// Scales the buckets bx, by alike so that the art's raster holds at most that many stages of
// pixels, but never below the art's own size.
void limitRasterArea(const Rect& box, double& bx, double& by) {
    double over = box.width * box.height * bx * by / (kLargestRasterStageAreas * 600 * 400);
    if (!(over > 1)) return;
    double f = 1 / std::sqrt(over);
    bx = std::max(bx * f, std::min(bx, 1.0));
    by = std::max(by * f, std::min(by, 1.0));
}

void rasterScales(const ArtSource& src, const Matrix& m, double dsx, double dsy, double& rx, double& ry) {
    double sx = scaleOfX(m) / dsx, sy = scaleOfY(m) / dsy;
    Rect box = src.box();
    double area = box.width * box.height * sx * sy;
    double bx = artBucket(sx, area), by = artBucket(sy, area);
    limitRasterArea(box, bx, by);
    rx = dsx * bx;
    ry = dsy * by;
}

// Whether a raster is drawn at under a quarter of its size along an axis. That happens only
// to art squashed nearly flat (an eyelid opened to a sliver): rasters come no smaller than a
// quarter of the stage's scale. The default filter would convolve a column of four source
// rows and more for every pixel drawn (an eyelid four pixels tall cost more than the three
// full pictures under it), and bilinear sampling of a sliver looks the same.
bool squashed(double sx, double sy) { return sx < 0.25 || sy < 0.25; }

// The filter for scaled art at rest. A raster is never much more than twice the size it is
// drawn at (see artBucket), and down to half its size bilinear sampling looks nearly as good as
// cairo's default, which convolves every pixel once a raster is shrunk by more than a
// quarter and costs most of a cutscene's frame.
cairo_filter_t restFilter(const Matrix& rasterToDevice) {
    double sx = scaleOfX(rasterToDevice), sy = scaleOfY(rasterToDevice);
    bool mild = sx >= 0.5 && sy >= 0.5;
    return mild || squashed(sx, sy) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD;
}

// The longest run of fully opaque pixels in each row of the raster, as [begin, end) pairs.
const std::vector<int>& opaqueRuns(const ArtCache::Raster& r) {
    if (!r.opaqueRuns.empty()) return r.opaqueRuns;
    cairo_surface_t* s = r.surface;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    r.opaqueRuns.assign(size_t(2) * std::max(h, 1), 0);
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        int best = 0, bestAt = 0;
        for (int x = 0; x < w;) {
            if ((row[x] >> 24) != 0xFF) {
                ++x;
                continue;
            }
            int from = x;
            while (x < w && (row[x] >> 24) == 0xFF) ++x;
            if (x - from > best) best = x - from, bestAt = from;
        }
        r.opaqueRuns[2 * y] = bestAt, r.opaqueRuns[2 * y + 1] = bestAt + best;
    }
    return r.opaqueRuns;
}

// Whether the raster, drawn upright through rasterToDevice with nearest or bilinear sampling,
// paints every pixel of the area fully opaque: each pixel there samples opaque raster pixels
// alone (bilinear sampling reaches the raster pixel beside the one under it).
bool hidesArea(const ArtCache::Raster& r, const Matrix& rasterToDevice, const Rect& area) {
    if (!rasterToDevice.invertible()) return false;
    Rect need = inflate(rasterToDevice.inverted().mapRect(area), 1);
    const int w = cairo_image_surface_get_width(r.surface), h = cairo_image_surface_get_height(r.surface);
    int x0 = int(std::floor(need.x)), y0 = int(std::floor(need.y));
    int x1 = int(std::ceil(need.right())), y1 = int(std::ceil(need.bottom()));
    if (x0 < 0 || y0 < 0 || x1 > w || y1 > h) return false;
    const std::vector<int>& runs = opaqueRuns(r);
    for (int y = y0; y < y1; ++y)
        if (runs[2 * y] > x0 || runs[2 * y + 1] < x1) return false;
    return true;
}

// The pixels of the art's kept raster (made at rx, ry pixels a unit) to the device's, for art
// drawn with matrix m.
Matrix rasterToDevice(const Matrix& m, const Rect& box, const ArtCache::Raster& raster, double rx, double ry) {
    return m * Matrix{1 / rx, 0, 0, 1 / ry, box.x + raster.x / rx, box.y + raster.y / ry};
}

// Paints the source set on cr at the alpha; the cover over everything under it is copied.
void paintSource(cairo_t* cr, double alpha, bool isCover) {
    if (isCover) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    if (isCover) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

bool within(const Rect& outer, const Rect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.right() <= outer.right() && r.bottom() <= outer.bottom();
}

void clipDeviceRect(cairo_t* cr, const Rect& r) {
    // The rectangle is in device pixels, so the matrix is reset and stays reset: whoever draws
    // next sets its own. The clip narrows the one in force, and a cairo_restore is what widens it
    // again.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
}

}  // namespace

// The size starts at zero, which no clamped size equals, so this first call creates the surface.
CairoRenderer::CairoRenderer(int width, int height) : width_(0), height_(0) { setOutputSize(width, height); }

CairoRenderer::~CairoRenderer() {
    for (auto& [k, st] : settled_)
        if (st.picture) cairo_surface_destroy(st.picture);
    for (auto& [k, e] : text_)
        if (e.bitmap) cairo_surface_destroy(e.bitmap);
    if (surface_) cairo_surface_destroy(surface_);
}

void CairoRenderer::setOutputSize(int width, int height) {
    width = std::clamp(width, 1, kMaxOutput);
    height = std::clamp(height, 1, kMaxOutput);
    if (surface_ && width == width_ && height == height_) return;
    if (surface_) cairo_surface_destroy(surface_);
    lastTarget_ = nullptr;  // a new picture, whatever its address
    width_ = width, height_ = height;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
}

void CairoRenderer::render(Stage& stage) { renderTo(surface_, stage, true); }

void CairoRenderer::renderTo(cairo_surface_t* target, Stage& stage, bool keepsPicture) {
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    if (w <= 0 || h <= 0 || stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    targetW_ = w, targetH_ = h;
    art_.fitBudgetTo(w, h);
    const Matrix device{w / stage.stageWidth(), 0, 0, h / stage.stageHeight(), 0, 0};
    const Rect all{0, 0, double(w), double(h)};
    // What this drawing shows, against what the one before showed into the same picture.
    deviceFromStage_ = device;
    drawnNow_.clear();
    covers_.clear();
    listNode(stage, device, 1, all, drawnNow_);
    Rect area = all;
    bool same = keepsPicture && renders_ > 0 && target == lastTarget_ && &stage == lastStage_ && w == lastW_ &&
                h == lastH_ && background_ == lastBackground_ && !drawnBefore_.empty();
    Rect diff;
    if (same && changedBetween(drawnBefore_, drawnNow_, diff)) {
        area = {};
        if (!diff.empty()) {
            // Whole pixels, with one more around for what filtering spreads.
            diff = inflate(diff, 1);
            double l = std::floor(diff.x), t = std::floor(diff.y);
            area = Rect{l, t, std::ceil(diff.right()) - l, std::ceil(diff.bottom()) - t}.intersected(all);
        }
    }
    changed_ = area;
    // The whole tree is walked even when nothing changed: what it shows stays in use (see
    // ArtCache), and the clip keeps the pixels outside the area as they are.
    cairo_t* cr = cairo_create(target);
    if (!(area == all)) {
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
    }
    cleared_ = false;
    drawingPart_ = !(area == all);
    findCover(area);
    drawTree(cr, stage, device);
    clearIfPending(cr);
    drawingPart_ = false;
    cover_ = nullptr, underCover_ = false;
    cleared_ = true;
    cairo_destroy(cr);
    if (!area.empty()) cairo_surface_flush(target);
    drawnBefore_.swap(drawnNow_);
    lastTarget_ = target, lastStage_ = &stage, lastW_ = w, lastH_ = h, lastBackground_ = background_;
    endFrame();
}

bool CairoRenderer::movesNow(const ArtObject& art, const Matrix& m) const {
    auto before = artPlaces_.find(&art);
    return before != artPlaces_.end() && before->second.first == deviceFromStage_ && !(before->second.second == m);
}

namespace {
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + (h << 7); }
uint64_t mixDouble(uint64_t h, double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    return mix(h, v);
}
uint64_t mixText(uint64_t h, const std::string& t) { return mix(h, std::hash<std::string>()(t)); }
// What a drawing shows, from what it is made of: a new drawing at the address of one gone is
// told apart by its content.
uint64_t lookOf(const Graphics& g) {
    uint64_t h = g.commands().size();
    for (auto& c : g.commands()) {
        h = mix(mix(h, c.kind), c.color);
        for (double v : {c.alpha, c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.radius, c.lineWidth})
            h = mixDouble(h, v);
        for (auto& p : c.points) h = mixDouble(mixDouble(h, p.x), p.y);
    }
    return h;
}
// The pixels a drawing may touch, its strokes included.
Rect graphicsArea(const Graphics& g, const Matrix& m) {
    double stroke = 0;
    for (auto& c : g.commands()) stroke = std::max(stroke, c.lineWidth);
    return m.mapRect(inflate(g.bounds(), stroke / 2 + 1));
}
}  // namespace

void CairoRenderer::listNode(const DisplayObject& o, const Matrix& parentToDevice, double alpha, const Rect& clip,
                             std::vector<Drawn>& out) {
    if (!o.visible() || o.isMask()) return;
    double a = alpha * clampAlpha(o.alpha());
    if (a <= 0) return;
    Matrix m = parentToDevice * o.localMatrix();
    if (!drawable(m)) return;
    Rect within = clip;
    if (auto& mask = o.mask()) {
        within = within.intersected(deviceFromStage_.mapRect(mask->getBounds(nullptr)));
        if (within.empty()) return;
    }
    if (a < 1 && needsGroup(o)) {
        // Drawn as one picture: one entry, whose look is everything inside it.
        std::vector<Drawn> inside;
        listContent(o, m, 1, within, inside);
        uint64_t look = 0;
        for (auto& d : inside) {
            look = mix(mix(look, reinterpret_cast<uintptr_t>(d.what)), d.look);
            for (double v : {d.m.a, d.m.b, d.m.c, d.m.d, d.m.tx, d.m.ty, d.alpha, d.clip.x, d.clip.y, d.clip.width,
                             d.clip.height})
                look = mixDouble(look, v);
        }
        Rect b = inflate(m.mapRect(inflate(o.getBounds(&o), kTextSlack)), 2);
        out.push_back({&o, m, a, within, b.intersected(within), look});
        return;
    }
    listContent(o, m, a, within, out);
}

void CairoRenderer::listContent(const DisplayObject& o, const Matrix& m, double a, const Rect& within,
                                std::vector<Drawn>& out) {
    auto add = [&](const void* what, const Rect& area, uint64_t look) {
        out.push_back({what, m, a, within, area.intersected(within), look});
    };
    switch (o.kind()) {
        case DisplayKind::Shape:
            if (auto sh = dynamic_cast<const Shape*>(&o))
                add(&sh->graphics(), graphicsArea(sh->graphics(), m), lookOf(sh->graphics()));
            break;
        case DisplayKind::Art:
            if (auto art = dynamic_cast<const ArtObject*>(&o); art && art->source()) {
                double rx, ry;
                rasterScales(*art->source(), m, scaleOfX(deviceFromStage_), scaleOfY(deviceFromStage_), rx, ry);
                uint64_t look = mix(mixText(0, art->source()->key), movesNow(*art, m));
                look = mixDouble(mixDouble(look, rx), ry);
                add(&o, inflate(m.mapRect(art->source()->box()), 1), look);
                // Inside a group, art is not drawn on the picture itself.
                if (a >= 1 && &out == &drawnNow_) covers_.push_back({art, m, within, rx, ry});
            }
            break;
        case DisplayKind::Text:
            if (auto tf = dynamic_cast<const TextField*>(&o))
                add(&o, inflate(m.mapRect(inflate(tf->contentBounds(), kTextSlack)), 1),
                    mixText(mixText(mix(tf->layoutRevision(), tf->cacheAsBitmap()), tf->text()), tf->htmlText()));
            break;
        case DisplayKind::Button:
            if (auto b = dynamic_cast<const SimpleButton*>(&o))
                if (auto* st = b->shownState()) listNode(*st, m, a, within, out);
            break;
        default:
            if (auto c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
                if (auto* g = c->graphicsIfAny()) add(g, graphicsArea(*g, m), lookOf(*g));
                for (auto& ch : c->children()) listNode(*ch, m, a, within, out);
            }
            break;
    }
}

bool CairoRenderer::changedBetween(const std::vector<Drawn>& before, const std::vector<Drawn>& now, Rect& area) {
    area = {};
    bool aligned = before.size() == now.size();
    for (size_t i = 0; aligned && i < now.size(); ++i) aligned = before[i].what == now[i].what;
    if (aligned) {
        for (size_t i = 0; i < now.size(); ++i)
            if (!(before[i] == now[i])) area = area.united(before[i].area).united(now[i].area);
        return true;
    }
    // Things came or went: what stayed must keep its order, and the places of the others change.
    std::unordered_map<const void*, size_t> at;
    for (size_t i = 0; i < before.size(); ++i) at.emplace(before[i].what, i);
    std::vector<bool> kept(before.size(), false);
    size_t last = 0;
    bool any = false;
    for (auto& d : now) {
        auto it = at.find(d.what);
        if (it == at.end()) {
            area = area.united(d.area);
            continue;
        }
        if (any && it->second < last) return false;
        any = true, last = it->second, kept[it->second] = true;
        if (!(before[it->second] == d)) area = area.united(before[it->second].area).united(d.area);
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) area = area.united(before[i].area);
    return true;
}

void CairoRenderer::clearIfPending(cairo_t* cr) {
    if (cleared_) return;
    cleared_ = true;
    cairo_save(cr);
    cairo_reset_clip(cr);
    if (drawingPart_) {
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, changed_.x, changed_.y, changed_.width, changed_.height);
        cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((background_ >> 16) & 0xFF) / 255.0, ((background_ >> 8) & 0xFF) / 255.0,
                          (background_ & 0xFF) / 255.0, (background_ >> 24) / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CairoRenderer::drawTree(cairo_t* cr, const DisplayObject& root, const Matrix& deviceFromStage) {
    // Kept after the walk: masks and art read it while drawing, and prepare uses it later to
    // predict scales.
    deviceFromStage_ = deviceFromStage;
    clipDepth_ = 0;
    cairo_save(cr);
    drawNode(cr, root, deviceFromStage, 1);
    cairo_restore(cr);
    // An error in a cairo context sticks and silences later drawing, so checking once after the
    // walk is enough. It is traced once per renderer, not once per frame.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS && !errorTraced_) {
        errorTraced_ = true;
        trace("render", "drawing failed: ", cairo_status_to_string(cairo_status(cr)));
    }
}

void CairoRenderer::endFrame() {
    dropUnsettled();
    ++renders_;
    artPlaces_.swap(artPlacesNow_);
    artPlacesNow_.clear();
    drewMoving_ = drawingMoving_;
    drawingMoving_ = false;
    art_.endFrame();
    if (renders_ % 64 != 0) return;
    // Drop the text of fields that are gone or have not been drawn for a while.
    for (auto it = text_.begin(); it != text_.end();) {
        if (it->second.owner.expired() || renders_ - it->second.lastUsed > 64) {
            if (it->second.bitmap) cairo_surface_destroy(it->second.bitmap);
            it = text_.erase(it);
        } else {
            ++it;
        }
    }
}

void CairoRenderer::drawNode(cairo_t* cr, const DisplayObject& o, const Matrix& parentToDevice, double alpha) {
    if (!o.visible() || o.isMask()) return;
    double a = alpha * clampAlpha(o.alpha());
    if (a <= 0) return;
    Matrix m = parentToDevice * o.localMatrix();
    if (!drawable(m)) return;  // squashed flat, blown up or not a number: this object only

    int saved = 0;
    if (auto& mask = o.mask()) {
        Rect r = deviceFromStage_.mapRect(mask->getBounds(nullptr));
        if (r.empty()) return;
        cairo_save(cr), ++saved;
        clipDeviceRect(cr, r);
        ++clipDepth_;
    }
    bool group = a < 1 && needsGroup(o);
    if (group && underCover_) {  // no cover lies inside a group
        if (o.mask()) --clipDepth_;
        while (saved--) cairo_restore(cr);
        return;
    }
    if (group) {
        Rect b = m.mapRect(inflate(o.getBounds(&o), kTextSlack));
        if (b.empty()) {
            if (o.mask()) --clipDepth_;
            while (saved--) cairo_restore(cr);
            return;
        }
        clearIfPending(cr);
        cairo_save(cr), ++saved;
        clipDeviceRect(cr, inflate(b, 2));
        cairo_push_group(cr);
    }
    double inner = group ? 1 : a;

    switch (o.kind()) {
        case DisplayKind::Shape:
            if (auto s = dynamic_cast<const Shape*>(&o)) drawGraphics(cr, s->graphics(), m, inner);
            break;
        case DisplayKind::Art:
            if (auto art = dynamic_cast<const ArtObject*>(&o)) drawArt(cr, *art, m, inner);
            break;
        case DisplayKind::Text:
            if (auto tf = dynamic_cast<const TextField*>(&o)) drawText(cr, *tf, m, inner);
            break;
        case DisplayKind::Button:
            // The state objects have no parent: they are drawn in the button's space.
            if (auto b = dynamic_cast<const SimpleButton*>(&o))
                if (auto* s = b->shownState()) drawNode(cr, *s, m, inner);
            break;
        default:
            if (auto c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
                if (auto* g = c->graphicsIfAny()) drawGraphics(cr, *g, m, inner);
                for (auto& ch : c->children()) drawNode(cr, *ch, m, inner);
            }
            break;
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, a);
    }
    if (o.mask()) --clipDepth_;
    while (saved--) cairo_restore(cr);
}

void CairoRenderer::drawGraphics(cairo_t* cr, const Graphics& g, const Matrix& m, double alpha) {
    if (g.empty() || underCover_) return;
    setMatrix(cr, m);
    for (auto& c : g.commands()) {
        double a = alpha * clampAlpha(c.alpha);
        if (a <= 0) continue;
        clearIfPending(cr);
        const Rect& r = c.rect;
        switch (c.kind) {
            case GraphicsCommand::Rect:
                if (r.empty()) continue;
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                break;
            case GraphicsCommand::RoundRect: {
                if (r.empty()) continue;
                double rad = std::clamp(c.radius, 0.0, std::min(r.width, r.height) / 2);
                cairo_new_sub_path(cr);
                cairo_arc(cr, r.right() - rad, r.y + rad, rad, -M_PI / 2, 0);
                cairo_arc(cr, r.right() - rad, r.bottom() - rad, rad, 0, M_PI / 2);
                cairo_arc(cr, r.x + rad, r.bottom() - rad, rad, M_PI / 2, M_PI);
                cairo_arc(cr, r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                break;
            }
            case GraphicsCommand::Ellipse:
                if (r.empty()) continue;
                cairo_save(cr);
                cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
                cairo_scale(cr, r.width / 2, r.height / 2);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_close_path(cr);
                cairo_restore(cr);
                break;
            case GraphicsCommand::Polygon:
                if (c.points.size() < 3) continue;
                cairo_move_to(cr, c.points[0].x, c.points[0].y);
                for (size_t i = 1; i < c.points.size(); ++i) cairo_line_to(cr, c.points[i].x, c.points[i].y);
                cairo_close_path(cr);
                break;
            case GraphicsCommand::Polyline:
                if (c.points.size() < 2 || !(c.lineWidth > 0)) continue;
                cairo_move_to(cr, c.points[0].x, c.points[0].y);
                for (size_t i = 1; i < c.points.size(); ++i) cairo_line_to(cr, c.points[i].x, c.points[i].y);
                break;
        }
        setColor(cr, c.color, a);
        if (c.kind == GraphicsCommand::Polyline) {
            cairo_set_line_width(cr, c.lineWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            // Even-odd, as hit testing counts crossings.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        }
    }
}

void CairoRenderer::drawArt(cairo_t* cr, const ArtObject& art, const Matrix& m, double alpha) {
    const auto& src = art.source();
    if (!src) return;
    bool isCover = false;
    if (skipUnderCover(art, m, isCover)) return;
    double dsx = scaleOfX(deviceFromStage_), dsy = scaleOfY(deviceFromStage_);
    double rx, ry;
    rasterScales(*src, m, dsx, dsy, rx, ry);
    const ArtCache::Raster* raster = art_.raster(*src, rx, ry);
    if (!raster) return;
    // The kept part's pixels to device pixels.
    Matrix pm = rasterToDevice(m, src->box(), *raster, rx, ry);
    int w = cairo_image_surface_get_width(raster->surface), h = cairo_image_surface_get_height(raster->surface);

    // Opaque art placed pixel for pixel is copied rather than blended.
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    bool copy = raster->opaque && alpha >= 1 && std::abs(pm.a - 1) < 1e-9 && std::abs(pm.d - 1) < 1e-9 &&
                std::abs(pm.b) < 1e-12 && std::abs(pm.c) < 1e-12 && whole(pm.tx) && whole(pm.ty);
    if (copy) {
        double x = std::round(pm.tx), y = std::round(pm.ty);
        bool coversAll = x <= 0 && y <= 0 && x + w >= targetW_ && y + h >= targetH_;
        if (coversAll && clipDepth_ == 0 && !cleared_) cleared_ = true;  // nothing below shows
        clearIfPending(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, raster->surface, x, y);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        return;
    }
    clearIfPending(cr);
    // While it moves, nearest-neighbour sampling: filtering costs most of a zoom's frame.
    // (A new size of the picture is no movement: the art is drawn well at once.)
    bool moving = movesNow(art, m);
    artPlacesNow_[&art] = {deviceFromStage_, m};
    if (!moving) {
        if (const Settled* done = settledPicture(art, *raster, pm)) {
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, done->picture, done->x, done->y);
            paintSource(cr, alpha, isCover);
            return;
        }
    }
    setMatrix(cr, pm);
    cairo_set_source_surface(cr, raster->surface, 0, 0);
    if (moving) {
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
        drawingMoving_ = true;
    } else {
        cairo_pattern_set_filter(cairo_get_source(cr), restFilter(pm));
    }
    paintSource(cr, alpha, isCover);
}

const CairoRenderer::Settled* CairoRenderer::settledPicture(const ArtObject& art, const ArtCache::Raster& raster,
                                                            const Matrix& pm) {
    auto it = settled_.find(&art);
    bool again = false;  // drawn the same way by the drawing before
    if (it != settled_.end()) {
        Settled& s = it->second;
        if (s.m == pm && s.raster == raster.surface && s.device == deviceFromStage_) {
            s.lastUsed = renders_;
            if (s.picture) return &s;
            again = true;
        }
        settledBytes_ -= s.bytes;
        if (s.picture) cairo_surface_destroy(s.picture);
        settled_.erase(it);
    }
    // Only what scaling or turning makes dear: art placed pixel for pixel is drawn as cheaply
    // from its raster.
    if (std::abs(pm.a - 1) < 1e-9 && std::abs(pm.d - 1) < 1e-9 && pm.b == 0 && pm.c == 0) return nullptr;
    if (!again) {
        // Drawn from its raster the first time it rests: a room that comes to rest draws no
        // more, and keeps no picture of its art for nothing.
        settled_[&art] = Settled{pm, raster.surface, deviceFromStage_, nullptr, 0, 0, 0, renders_};
        return nullptr;
    }
    const int rw = cairo_image_surface_get_width(raster.surface), rh = cairo_image_surface_get_height(raster.surface);
    Rect b = pm.mapRect(Rect{0, 0, double(rw), double(rh)}).intersected(Rect{0, 0, double(targetW_), double(targetH_)});
    if (b.empty()) return nullptr;
    double l = std::floor(b.x), t = std::floor(b.y);
    int w = int(std::ceil(b.right()) - l), h = int(std::ceil(b.bottom()) - t);
    size_t bytes = size_t(w) * size_t(h) * 4;
    // Within one picture's worth of pixels in all.
    if (settledBytes_ + bytes > size_t(targetW_) * size_t(targetH_) * 4) return nullptr;
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pic);
        return nullptr;
    }
    cairo_t* c = cairo_create(pic);
    setMatrix(c, Matrix{1, 0, 0, 1, -l, -t} * pm);
    cairo_set_source_surface(c, raster.surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c), restFilter(pm));
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_flush(pic);
    settledBytes_ += bytes;
    Settled& s = settled_[&art];
    s = Settled{pm, raster.surface, deviceFromStage_, pic, int(l), int(t), bytes, renders_};
    return &s;
}

void CairoRenderer::dropUnsettled() {
    for (auto it = settled_.begin(); it != settled_.end();) {
        if (it->second.lastUsed != renders_) {
            settledBytes_ -= it->second.bytes;
            if (it->second.picture) cairo_surface_destroy(it->second.picture);
            it = settled_.erase(it);
        } else {
            ++it;
        }
    }
}

void CairoRenderer::findCover(const Rect& area) {
    cover_ = nullptr;
    if (area.empty()) return;
    for (auto c = covers_.rbegin(); c != covers_.rend(); ++c) {
        const Matrix& m = c->m;
        // Upright and unmirrored, and its box over all of the area.
        if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0) || !within(c->clip, area) ||
            !within(m.mapRect(c->art->source()->box()), area))
            continue;
        double rx = c->rx, ry = c->ry;
        const ArtCache::Raster* raster = art_.held(*c->art->source(), rx, ry);
        if (!raster) continue;
        // The raster's pixels to the picture's, as drawArt places them.
        Matrix pm = rasterToDevice(m, c->art->source()->box(), *raster, rx, ry);
        if (restFilter(pm) == CAIRO_FILTER_GOOD) continue;  // its filter reaches further than a pixel
        if (hidesArea(*raster, pm, area)) {
            cover_ = c->art;
            break;
        }
    }
    underCover_ = cover_ != nullptr;
}

bool CairoRenderer::skipUnderCover(const ArtObject& art, const Matrix& m, bool& isCover) {
    isCover = false;
    if (!cover_) return false;
    if (&art == cover_) {
        underCover_ = false;
        isCover = true;
        cleared_ = true;  // nothing under it shows
        return false;
    }
    if (!underCover_) return false;
    // Hidden, but still on the screen: its raster is kept, and its place counts for moving.
    double rx, ry;
    rasterScales(*art.source(), m, scaleOfX(deviceFromStage_), scaleOfY(deviceFromStage_), rx, ry);
    art_.held(*art.source(), rx, ry);
    artPlacesNow_[&art] = {deviceFromStage_, m};
    return true;
}

CairoRenderer::TextEntry& CairoRenderer::textEntry(const TextField& tf) {
    TextEntry& e = text_[&tf];
    // Fields are looked up by address, and a new field may get the address of one that is gone.
    // The weak owner tells them apart, and the revision tells when the text or its layout has
    // changed.
    bool same = e.layout && e.revision == tf.layoutRevision() && e.owner.lock().get() == &tf;
    if (!same) {
        e.owner = tf.weak_from_this();
        e.revision = tf.layoutRevision();
        e.layout = std::make_shared<TextLayout>(tf.richText(), tf.defaultTextFormat(),
                                                tf.wordWrap() ? tf.boxWidth() : 0);
        // The bitmap was drawn from the old layout; clearing the pointer makes drawText draw a new
        // one.
        if (e.bitmap) cairo_surface_destroy(e.bitmap);
        e.bitmap = nullptr;
        static bool warned = false;
        if (!warned && !dynamic_cast<PangoTextMeasurer*>(&textMeasurer())) {
            warned = true;
            trace("render", "text fields are measured by another measurer than the one drawing them; "
                            "install the Pango measurer so that text sizes match what is drawn");
        }
    }
    // Refreshed on each drawing, which is what keeps the entry through the sweep in endFrame.
    e.lastUsed = renders_;
    return e;
}

void CairoRenderer::drawText(cairo_t* cr, const TextField& tf, const Matrix& m, double alpha) {
    if (underCover_) return;
    TextEntry& e = textEntry(tf);
    if (e.layout->empty()) return;
    clearIfPending(cr);
    Rect box = tf.contentBounds();
    Rect area = inflate(box, kTextSlack);

    if (tf.cacheAsBitmap()) {
        // Pixels per unit, in steps of 1/32 so that tiny changes of scale reuse the bitmap.
        double sx = std::max(1.0, std::round(scaleOfX(m) * 32)) / 32;
        double sy = std::max(1.0, std::round(scaleOfY(m) * 32)) / 32;
        int bw = int(std::ceil(area.width * sx)), bh = int(std::ceil(area.height * sy));
        if (bw > 0 && bh > 0 && bw <= kMaxTextBitmap && bh <= kMaxTextBitmap) {
            if (!e.bitmap || e.bitmapScaleX != sx || e.bitmapScaleY != sy) {
                if (e.bitmap) cairo_surface_destroy(e.bitmap);
                e.bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bw, bh);
                e.bitmapScaleX = sx, e.bitmapScaleY = sy;
                cairo_t* bc = cairo_create(e.bitmap);
                cairo_scale(bc, sx, sy);
                cairo_translate(bc, kTextSlack, kTextSlack);
                e.layout->draw(bc, box.width);
                cairo_destroy(bc);
                cairo_surface_flush(e.bitmap);
                ++textBitmaps_;
            }
            setMatrix(cr, m);
            cairo_translate(cr, area.x, area.y);
            cairo_scale(cr, 1 / sx, 1 / sy);
            cairo_set_source_surface(cr, e.bitmap, 0, 0);
            if (alpha >= 1) cairo_paint(cr);
            else cairo_paint_with_alpha(cr, alpha);
            return;
        }
    }

    cairo_save(cr);
    setMatrix(cr, m);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_translate(cr, box.x, box.y);
    if (alpha < 1) cairo_push_group(cr);
    e.layout->draw(cr, box.width);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

Matrix CairoRenderer::preparationDevice() const {
    // The mapping of the last drawing, or the stage stretched to the output before any.
    return renders_ > 0 ? deviceFromStage_ : Matrix{width_ / 600.0, 0, 0, height_ / 400.0, 0, 0};
}

void CairoRenderer::prepare(const DisplayObject& tree) {
    size_t bytes = 0;
    art_.beginPreparation();
    prepareNode(tree, preparationDevice(), bytes);
}

void CairoRenderer::prefetch(const std::vector<const DisplayObject*>& likelyNext) {
    art_.beginPrefetch();
    // What is already held for any of them is claimed first, so that fetching one tree's art
    // does not push out another's.
    for (Readying how : {Readying::Claim, Readying::Fetch})
        for (auto* tree : likelyNext) {
            size_t bytes = 0;
            if (tree) prepareNode(*tree, preparationDevice(), bytes, how);
        }
}

void CairoRenderer::prepareNode(const DisplayObject& o, const Matrix& parentToDevice, size_t& bytes, Readying how) {
    if (o.isMask() || bytes > art_.budgetBytes() / 3 * 2) return;
    Matrix m = parentToDevice * o.localMatrix();
    if (!m.invertible()) return;
    switch (o.kind()) {
        case DisplayKind::Art:
            if (auto art = dynamic_cast<const ArtObject*>(&o); art && art->source()) {
                // The scale drawArt will ask for.
                double dsx = scaleOfX(deviceFromStage_), dsy = scaleOfY(deviceFromStage_);
                if (renders_ == 0) dsx = width_ / 600.0, dsy = height_ / 400.0;
                double rx, ry;
                rasterScales(*art->source(), m, dsx, dsy, rx, ry);
                bytes += how == Readying::Show ? art_.prepare(art->source(), rx, ry)
                                               : art_.prefetch(art->source(), rx, ry, how == Readying::Fetch);
            }
            break;
        case DisplayKind::Button:
            if (auto b = dynamic_cast<const SimpleButton*>(&o))
                for (auto* s : {b->upState().get(), b->overState().get(), b->downState().get()})
                    if (s) prepareNode(*s, m, bytes, how);
            break;
        default:
            if (auto c = o.asContainer())
                for (auto& ch : c->children()) prepareNode(*ch, m, bytes, how);
            break;
    }
}

bool writePng(cairo_surface_t* surface, const std::string& path) {
    // cairo reports a failed creation through the surface's status rather than a null pointer, so
    // both are tested.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        trace("render", "no picture to write to ", path);
        return false;
    }
    cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        trace("render", "cannot write ", path, ": ", cairo_status_to_string(st));
        return false;
    }
    return true;
}

bool renderStageToPng(Stage& stage, const std::string& path, int width, int height) {
    // Tested before the renderer sees the size, since setOutputSize would quietly clamp 20000 to
    // 16384 and give a picture of another size than asked for.
    if (width <= 0 || height <= 0 || width > kMaxOutput || height > kMaxOutput) {
        trace("render", "no picture of ", width, "x", height, " pixels is made");
        return false;
    }
    // One renderer serves all calls and keeps its art and text caches between them. The size given
    // here counts for the first call, so later calls set theirs below. As it is shared, calls must
    // not overlap on several threads.
    static CairoRenderer renderer(width, height);
    renderer.setOutputSize(width, height);
    renderer.render(stage);
    return writePng(renderer.surface(), path);
}

}  // namespace eng
