#pragma once
// Software drawing of the display tree with cairo: shapes, SVG art (through ArtCache), rich
// text (through TextLayout) and buttons, with transforms, opacity down the tree, visibility
// and rectangular masks. The stage is stretched to the output exactly.
//
// What is drawn agrees with hit testing: a shape's fills are its Graphics geometry, art fills
// its box, a text field's text starts at its box's top left (no gutter) and is clipped to the
// box (with a small allowance for glyphs that overhang their advance).
//
// Opacity: a leaf multiplies it into its paint; a container (or shape) with opacity below one
// that draws more than one thing is drawn into a group first, so overlapping children do not
// show through each other.
//
// Into a picture that keeps what was drawn before (its own surface, or a target said to keep
// it), only what changed is drawn again: the places of the things that moved, changed, came or
// went since the drawing before (a talking mouth, not the room around it). A new target, a new
// size, another stage or a change of the order things are drawn in draw the whole picture.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backends/cairo/ArtCache.h"
#include "engine/display/Stage.h"

namespace eng {

class TextField;
class ArtObject;
class TextLayout;

class CairoRenderer : public Renderer {
public:
    explicit CairoRenderer(int width = 1200, int height = 800);
    ~CairoRenderer() override;
    CairoRenderer(const CairoRenderer&) = delete;
    CairoRenderer& operator=(const CairoRenderer&) = delete;

    // Draws the stage into the renderer's own surface (see surface()).
    void render(Stage& stage) override;
    // Draws the stage into an ARGB32 image surface, stretched to the surface's size. With
    // keepsPicture, the target holds the last drawing made into it, and only what changed is
    // drawn again.
    void renderTo(cairo_surface_t* target, Stage& stage, bool keepsPicture = false);
    // The part of the target the last drawing changed, in its pixels (empty when nothing
    // changed; the whole target after a whole drawing).
    const Rect& changedArea() const { return changed_; }
    // Draws one object and its subtree as if its parent's space were the stage, with
    // deviceFromStage mapping stage units to the context's pixels. Nothing is cleared.
    void drawTree(cairo_t* cr, const DisplayObject& root, const Matrix& deviceFromStage);

    // Starts rasterising, in the background, the art of a tree that is about to be shown, at
    // the scales it will be drawn at as it stands (its parent taken to be unscaled on the
    // stage), within two thirds of the raster cache's budget (two pictures' worth: a room
    // with all its props). Hidden parts count: they are what an intro fades in.
    void prepare(const DisplayObject& tree) override;
    // The same for trees that may be shown later, the likeliest first, into the room the art
    // cache can spare (see ArtCache::prefetch); nothing shown or on its way is pushed out.
    void prefetch(const std::vector<const DisplayObject*>& likelyNext) override;
    // Scaled art whose place or scale changed since the drawing before is drawn with a fast
    // filter; art that holds still with the good one. After a drawing that used the fast one
    // the renderer asks to draw again, so that the picture at rest is the good one.
    bool drawAgain() const override { return drewMoving_; }

    void setOutputSize(int width, int height);
    int outputWidth() const { return width_; }
    int outputHeight() const { return height_; }
    // The renderer's own surface, holding the last render().
    cairo_surface_t* surface() const { return surface_; }
    // The colour under everything, 0xAARRGGBB; opaque black unless set.
    void setBackground(uint32_t argb) { background_ = argb; }

    ArtCache& artCache() { return art_; }
    uint64_t renders() const { return renders_; }
    // Bitmaps made for text fields that cache as bitmap (one per change of text or scale).
    uint64_t textBitmaps() const { return textBitmaps_; }

private:
    // One thing drawn, as the drawing before is compared with this one: what, where, how
    // opaque, within which clip, and a signature of what it shows.
    struct Drawn {
        const void* what = nullptr;
        Matrix m;
        double alpha = 1;
        Rect clip, area;  // area: the pixels it may touch, in the target
        uint64_t look = 0;
        bool operator==(const Drawn& o) const {
            return what == o.what && m == o.m && alpha == o.alpha && clip == o.clip && look == o.look;
        }
    };
    // Lists what the tree draws, in order, as drawNode would draw it.
    void listNode(const DisplayObject& o, const Matrix& parentToDevice, double alpha, const Rect& clip,
                  std::vector<Drawn>& out);
    void listContent(const DisplayObject& o, const Matrix& m, double alpha, const Rect& clip, std::vector<Drawn>& out);
    // The area of the target that differs between the two lists; false when the whole
    // picture must be drawn (the order of what both draw changed).
    static bool changedBetween(const std::vector<Drawn>& before, const std::vector<Drawn>& now, Rect& area);
    // Whether art drawn with m now moved since the drawing before (see drawAgain).
    bool movesNow(const ArtObject& art, const Matrix& m) const;
    // Opaque art over everything else: art listed at full opacity outside any group, a
    // candidate for hiding what lies under it, and the topmost of them whose opaque pixels cover
    // the whole of what this drawing draws. What comes before that one is not drawn, nor the
    // background, and it is copied over the picture rather than blended.
    struct Cover {
        const ArtObject* art;
        Matrix m;
        Rect clip;
        double rx, ry;
    };
    void findCover(const Rect& area);
    // Scaled or turned art drawn at rest by two drawings running is drawn from its picture as it
    // lands on the output, made (filtered as at rest) by the second and kept while the art,
    // its raster and its place stay the same: a cutscene's still backdrop under a flickering
    // light, or a head between its blinks, is then copied each frame instead of filtered
    // again. (Filtering into that picture starts from another pixel than filtering into the
    // output does, so a blend may come out a step or two apart.) The pictures of the art the
    // last drawing drew are kept, within one output picture's worth of pixels; art beyond that
    // is drawn from its raster.
    struct Settled {
        Matrix m;  // the raster's pixels to the output's
        const cairo_surface_t* raster = nullptr;
        Matrix device;
        cairo_surface_t* picture = nullptr;  // null until the art rests a second drawing
        int x = 0, y = 0;  // where the picture lies on the output
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };
    // The art's settled picture, made now if it fits; null when it is drawn from its raster.
    const Settled* settledPicture(const ArtObject& art, const ArtCache::Raster& raster, const Matrix& rasterToDevice);
    // Drops the pictures of art the drawing just made did not draw from one.
    void dropUnsettled();
    // Whether drawing art that lies under the cover is skipped; the art drawn is the cover when
    // it ends the skipping (answered in isCover).
    bool skipUnderCover(const ArtObject& art, const Matrix& m, bool& isCover);
    struct TextEntry {
        std::weak_ptr<const DisplayObject> owner;
        uint64_t revision = 0;
        std::shared_ptr<TextLayout> layout;
        cairo_surface_t* bitmap = nullptr;
        double bitmapScaleX = 0, bitmapScaleY = 0;
        uint64_t lastUsed = 0;
    };
    // How prepareNode treats the art of a tree: prepared for showing, what is held claimed for
    // this round of fetching ahead, or fetched ahead.
    enum class Readying { Show, Claim, Fetch };
    void prepareNode(const DisplayObject& o, const Matrix& parentToDevice, size_t& bytes,
                     Readying how = Readying::Show);
    Matrix preparationDevice() const;
    void drawNode(cairo_t* cr, const DisplayObject& o, const Matrix& parentToDevice, double alpha);
    void drawGraphics(cairo_t* cr, const Graphics& g, const Matrix& m, double alpha);
    void drawArt(cairo_t* cr, const ArtObject& art, const Matrix& m, double alpha);
    void drawText(cairo_t* cr, const TextField& tf, const Matrix& m, double alpha);
    TextEntry& textEntry(const TextField& tf);
    void clearIfPending(cairo_t* cr);
    void endFrame();

    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    uint32_t background_ = 0xFF000000;
    Matrix deviceFromStage_;
    // The background is painted just before the first thing drawn, unless that is opaque art
    // covering the whole picture.
    bool cleared_ = true;
    int clipDepth_ = 0;
    int targetW_ = 0, targetH_ = 0;
    ArtCache art_;
    std::unordered_map<const TextField*, TextEntry> text_;
    uint64_t renders_ = 0, textBitmaps_ = 0;
    bool errorTraced_ = false;
    // Where each piece of scaled art was drawn by the last drawing and by this one (compared
    // only, never followed), and whether this one drew any of it moving.
    std::unordered_map<const void*, std::pair<Matrix, Matrix>> artPlaces_, artPlacesNow_;  // output, art
    bool drewMoving_ = false, drawingMoving_ = false;
    // What the last drawing drew and into what, and the part of it that changed.
    std::vector<Drawn> drawnBefore_, drawnNow_;
    const void* lastTarget_ = nullptr;
    const void* lastStage_ = nullptr;
    int lastW_ = 0, lastH_ = 0;
    uint32_t lastBackground_ = 0;
    Rect changed_;
    bool drawingPart_ = false;  // renderTo draws changed_ alone
    std::unordered_map<const ArtObject*, Settled> settled_;
    size_t settledBytes_ = 0;
    std::vector<Cover> covers_;
    const ArtObject* cover_ = nullptr;
    bool underCover_ = false;  // drawing what comes before the cover: nothing is drawn
};

// Writes an image surface as PNG; answers false (with a trace) when it cannot.
bool writePng(cairo_surface_t* surface, const std::string& path);
// Draws the stage at width × height pixels and writes it as PNG. Art rasters are kept
// between calls.
bool renderStageToPng(Stage& stage, const std::string& path, int width = 1200, int height = 800);

}  // namespace eng
