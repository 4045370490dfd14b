/*
 * Draws the display tree on the canvas by walking it from the stage down, with a matrix to device
 * pixels and a running opacity handed to each child. render() fits the stage into the canvas and
 * sets deviceFromStage_, which mask clipping, art scales and prepare() then rely on, so prepare()
 * does nothing before the first render. Art goes by an id per source key and text by a cached
 * layout per field, and the text cache is swept as renders_ counts up. prepareNode() walks the
 * same tree with the same scales as the drawing but only asks for rasters.
 */
#include "engine/backends/web/WebRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/backends/web/WebBridge.h"
#include "engine/backends/web/WebText.h"
#include "engine/display/Art.h"
#include "engine/display/DrawRules.h"
#include "engine/display/Graphics.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {

using namespace draw;

constexpr double kTextSlack = 2;  // stage units that glyphs may overhang a text box by

void setTransform(const Matrix& m) { dh_canvas_transform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

}  // namespace

WebRenderer::WebRenderer() {
    dh_canvas_attach();
    resize();
}

void WebRenderer::resize() { dh_canvas_size(&outW_, &outH_); }

// The fit is worked out again from outW_ and outH_ instead of read from view_, so after resize()
// the answer is right even before the next render.
std::optional<Point> WebRenderer::toStage(const Stage& stage, double px, double py) const {
    StageView v = fitStage(outW_, outH_, stage.stageWidth(), stage.stageHeight(), StageFit::Letterbox);
    return stagePointIn(v, px, py, stage.stageWidth(), stage.stageHeight());
}

void WebRenderer::render(Stage& stage) {
    if (stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    view_ = fitStage(outW_, outH_, stage.stageWidth(), stage.stageHeight(), StageFit::Letterbox);
    // With a 600 by 400 stage in a 1300 by 800 canvas the view is 1200 by 800 at x 50, so the
    // scale is 2 and stage point (100, 100) lands on pixel (250, 200).
    deviceFromStage_ = {view_.w / stage.stageWidth(), 0, 0, view_.h / stage.stageHeight(), double(view_.x),
                        double(view_.y)};
    // drawArt() counts up from here, so artPending() speaks of the latest render alone.
    pendingArt_ = 0;
    dh_canvas_begin(background_, view_.x, view_.y, view_.w, view_.h);
    drawNode(stage, deviceFromStage_, 1);
    // Three stage pictures' worth: the room shown, the room just left, the overlay and icons.
    dh_canvas_end(3.0 * view_.w * view_.h * 4);
    // Counted after the drawing: text drawn in this pass carries the number before the increment.
    ++renders_;
    // What the first screen does not show yet (art that fades in later) is made between its
    // frames, before it shows.
    if (renders_ == 1) prepare(stage);
    if (renders_ % 64 == 0) {
        for (auto it = text_.begin(); it != text_.end();) {
            // At render 128 a layout last used at 63 is dropped (65 > 64) and one last used at 64
            // stays. The map's keys are plain pointers, so the weak owner tells whether the field
            // still lives.
            if (it->second.owner.expired() || renders_ - it->second.lastUsed > 64) it = text_.erase(it);
            else ++it;
        }
    }
}

void WebRenderer::drawNode(const DisplayObject& o, const Matrix& parentToDevice, double alpha) {
    if (!o.visible() || o.isMask()) return;
    double a = alpha * clampAlpha(o.alpha());
    if (a <= 0) return;
    Matrix m = parentToDevice * o.localMatrix();
    if (!drawable(m)) return;

    int saved = 0;
    if (auto& mask = o.mask()) {
        // The mask's bounds go through deviceFromStage_ and not m, so they are taken in stage
        // coordinates, and the clip is their bounding rectangle whatever the mask's shape.
        Rect r = deviceFromStage_.mapRect(mask->getBounds(nullptr));
        if (r.empty()) return;
        dh_canvas_save(), ++saved;
        dh_canvas_clip_rect(r.x, r.y, r.width, r.height);
    }
    // Drawn one by one at 0.5, two overlapping parts would cover 0.75 where they meet. A group is
    // drawn at full strength and blended once with a.
    bool group = a < 1 && needsGroup(o);
    if (group) {
        // Widened by the same slack drawText() allows, or glyphs that overhang their box would be
        // cut at the group's edge.
        Rect b = m.mapRect(inflate(o.getBounds(&o), kTextSlack));
        if (b.empty()) {
            while (saved--) dh_canvas_restore();
            return;
        }
        b = inflate(b, 2);
        dh_canvas_push_group(b.x, b.y, b.width, b.height);
    }
    // Inside a group the opacity starts again at 1, since popping the group applies a. Passing a
    // on as well would apply it twice.
    double inner = group ? 1 : a;

    switch (o.kind()) {
        case DisplayKind::Shape:
            if (auto s = dynamic_cast<const Shape*>(&o)) drawGraphics(s->graphics(), m, inner);
            break;
        case DisplayKind::Art:
            if (auto art = dynamic_cast<const ArtObject*>(&o)) drawArt(*art, m, inner);
            break;
        case DisplayKind::Text:
            if (auto tf = dynamic_cast<const TextField*>(&o)) drawText(*tf, m, inner);
            break;
        case DisplayKind::Button:
            if (auto b = dynamic_cast<const SimpleButton*>(&o))
                if (auto* s = b->shownState()) drawNode(*s, m, inner);
            break;
        default:
            if (auto c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
                // The container's own graphics come first, so its children cover them, and later
                // children cover earlier ones.
                if (auto* g = c->graphicsIfAny()) drawGraphics(*g, m, inner);
                for (auto& ch : c->children()) drawNode(*ch, m, inner);
            }
            break;
    }

    // The group was pushed after the mask's save, so it is popped before the restore.
    if (group) dh_canvas_pop_group(a);
    while (saved--) dh_canvas_restore();
}

void WebRenderer::drawGraphics(const Graphics& g, const Matrix& m, double alpha) {
    if (g.empty()) return;
    setTransform(m);
    std::vector<double> xy;
    for (auto& c : g.commands()) {
        double a = alpha * clampAlpha(c.alpha);
        if (a <= 0) continue;
        const Rect& r = c.rect;
        dh_path_begin();
        switch (c.kind) {
            case GraphicsCommand::Rect:
                if (r.empty()) continue;
                dh_path_rect(r.x, r.y, r.width, r.height);
                break;
            case GraphicsCommand::RoundRect: {
                if (r.empty()) continue;
                // A radius is held to half the shorter side: a 10 by 40 rectangle asking for 20
                // gets 5.
                double rad = std::clamp(c.radius, 0.0, std::min(r.width, r.height) / 2);
                dh_path_round_rect(r.x, r.y, r.width, r.height, rad);
                break;
            }
            case GraphicsCommand::Ellipse:
                if (r.empty()) continue;
                dh_path_ellipse(r.x + r.width / 2, r.y + r.height / 2, r.width / 2, r.height / 2);
                break;
            case GraphicsCommand::Polygon:
            case GraphicsCommand::Polyline: {
                bool line = c.kind == GraphicsCommand::Polyline;
                // A polygon needs three points, a polyline two and a width above zero. The negated
                // test also turns away a width that is not a number.
                if (c.points.size() < (line ? 2u : 3u) || (line && !(c.lineWidth > 0))) continue;
                xy.clear();
                for (auto& p : c.points) xy.push_back(p.x), xy.push_back(p.y);
                dh_path_points(xy.data(), int(c.points.size()), line ? 0 : 1);
                break;
            }
        }
        if (c.kind == GraphicsCommand::Polyline) dh_path_stroke(c.color, a, c.lineWidth);
        else dh_path_fill(c.color, a);  // even-odd, as hit testing counts crossings
    }
}

// Ids start at 1 and are kept for the renderer's life. The document is handed over only when its
// key is new, so a key must go on meaning the same picture.
int WebRenderer::artId(const ArtSource& src) {
    auto it = artIds_.find(src.key);
    if (it != artIds_.end()) return it->second;
    int id = int(artIds_.size()) + 1;
    artIds_.emplace(src.key, id);
    dh_art_define(id, src.svg.data(), src.svg.size(), src.width, src.height);
    return id;
}

void WebRenderer::artScales(const ArtSource& src, const Matrix& m, double& rx, double& ry) const {
    double dsx = scaleOfX(deviceFromStage_), dsy = scaleOfY(deviceFromStage_);
    // The stage's own scale is divided out, so the bucket depends on the size in stage units and
    // not on the canvas. With a stage scale of 2 and a matrix scale of 3, sx is 1.5.
    double sx = scaleOfX(m) / dsx, sy = scaleOfY(m) / dsy;
    Rect box = src.box();
    double area = box.width * box.height * sx * sy;
    rx = dsx * artBucket(sx, area), ry = dsy * artBucket(sy, area);
    // Very large rasters are made at a smaller scale.
    constexpr double kMaxSide = 8192;
    // Each side is capped by itself: a width of 1000 at scale 10 would need 10000 pixels, so rx
    // becomes 8.192. drawArt() divides by the same rx, so the size on the canvas does not change.
    if (src.width * rx > kMaxSide) rx = kMaxSide / src.width;
    if (src.height * ry > kMaxSide) ry = kMaxSide / src.height;
}

void WebRenderer::prepare(const DisplayObject& tree) {
    // Before the first drawing the stage's place in the canvas is not known yet: nothing is made.
    if (renders_ == 0) return;
    dh_art_prepare_begin();
    prepareNode(tree, deviceFromStage_);
}

void WebRenderer::prepareNode(const DisplayObject& o, const Matrix& parentToDevice) {
    // Visibility and opacity are not looked at here, unlike in drawNode(), so art that is still
    // hidden is made ready too.
    if (o.isMask()) return;
    Matrix m = parentToDevice * o.localMatrix();
    if (!drawable(m)) return;
    switch (o.kind()) {
        case DisplayKind::Art:
            if (auto art = dynamic_cast<const ArtObject*>(&o)) {
                const auto& src = art->source();
                if (!src || src->width <= 0 || src->height <= 0) break;
                double rx, ry;
                artScales(*src, m, rx, ry);
                dh_art_prepare(artId(*src), rx, ry);
            }
            break;
        case DisplayKind::Button:
            if (auto b = dynamic_cast<const SimpleButton*>(&o))
                for (auto* s : {b->upState().get(), b->overState().get(), b->downState().get()})
                    if (s) prepareNode(*s, m);
            break;
        default:
            if (auto c = o.asContainer())
                for (auto& ch : c->children()) prepareNode(*ch, m);
            break;
    }
}

void WebRenderer::drawArt(const ArtObject& art, const Matrix& m, double alpha) {
    const auto& src = art.source();
    if (!src || src->width <= 0 || src->height <= 0) return;
    double rx, ry;
    artScales(*src, m, rx, ry);
    Rect box = src->box();
    // With rx 4, raster pixel 8 lies 2 units right of box.x.
    Matrix pm = m * Matrix{1 / rx, 0, 0, 1 / ry, box.x, box.y};  // raster pixels to device
    int drawn = dh_art_draw(artId(*src), rx, ry, pm.a, pm.b, pm.c, pm.d, pm.tx, pm.ty, alpha);
    // A result of 0 counts as art still awaited. The first 1 tells the page, once, that a picture
    // is showing.
    if (drawn == 0) ++pendingArt_;
    if (drawn == 1 && !shownArt_) {
        shownArt_ = true;
        dh_page_first_picture();
    }
}

void WebRenderer::drawText(const TextField& tf, const Matrix& m, double alpha) {
    TextEntry& e = text_[&tf];
    // The owner is compared as well as the revision, because a new field may get the address of a
    // destroyed one and would otherwise inherit its layout.
    if (!e.layout || e.revision != tf.layoutRevision() || e.owner.lock().get() != &tf) {
        e.owner = tf.weak_from_this();
        e.revision = tf.layoutRevision();
        e.layout = std::make_shared<WebTextLayout>(tf.richText(), tf.defaultTextFormat(),
                                                   tf.wordWrap() ? tf.boxWidth() : 0);
    }
    e.lastUsed = renders_;
    if (e.layout->empty()) return;
    Rect box = tf.contentBounds();
    Rect area = inflate(box, kTextSlack);
    dh_canvas_save();
    setTransform(m);
    dh_path_begin();
    dh_path_rect(area.x, area.y, area.width, area.height);
    dh_canvas_clip_path();
    // The origin moves to the content box's corner because the layout places its lines from (0,
    // 0). The clip was set before this, in the field's own coordinates.
    setTransform(m * Matrix{1, 0, 0, 1, box.x, box.y});
    e.layout->draw(box.width, alpha);
    dh_canvas_restore();
}

}  // namespace eng
