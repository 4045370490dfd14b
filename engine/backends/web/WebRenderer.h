#pragma once
// Drawing of the display tree on the page's canvas (Canvas 2D): shapes, SVG art rasterised by
// the browser, canvas text and buttons, with transforms, opacity down the tree, visibility and
// rectangular masks, as the desktop draws them. The stage keeps its 3:2 shape in the canvas,
// centred between dark bars; the canvas has the page's size in device pixels.
//
// Art: each document is handed to the browser once and decoded there; it is rasterised per
// raster scale (the desktop's buckets) into pictures kept within a budget of three stage
// pictures, those drawn in the last second's drawings always kept. Art still being decoded is left
// out of a frame; once it is ready the stage draws again. A tree about to be shown (prepare: the
// next scene, while the last one plays its outro) has its documents decoded and its rasters made
// ahead, between frames, so that the frame that shows it only draws them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display/Stage.h"
#include "engine/display/StageFit.h"

namespace eng {

class TextField;
class ArtObject;
struct ArtSource;
class Graphics;
class WebTextLayout;

class WebRenderer : public Renderer {
public:
    WebRenderer();
    void render(Stage& stage) override;
    void prepare(const DisplayObject& tree) override;
    // The canvas's size in device pixels, read again (after the page changed size).
    void resize();
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    StageView view() const { return view_; }
    void setBackground(uint32_t rgb) { background_ = rgb; }
    // The stage point under a canvas pixel, or nothing on the bars.
    std::optional<Point> toStage(const Stage& stage, double px, double py) const;
    bool artPending() const { return pendingArt_ > 0; }
    uint64_t renders() const { return renders_; }

private:
    struct TextEntry {
        std::weak_ptr<const DisplayObject> owner;
        uint64_t revision = 0;
        std::shared_ptr<WebTextLayout> layout;
        uint64_t lastUsed = 0;
    };
    void drawNode(const DisplayObject& o, const Matrix& parentToDevice, double alpha);
    void drawGraphics(const Graphics& g, const Matrix& m, double alpha);
    void drawArt(const ArtObject& art, const Matrix& m, double alpha);
    void drawText(const TextField& tf, const Matrix& m, double alpha);
    int artId(const ArtSource& src);
    // The raster scales drawArt asks for the art under a matrix to the canvas.
    void artScales(const ArtSource& src, const Matrix& m, double& rx, double& ry) const;
    void prepareNode(const DisplayObject& o, const Matrix& parentToDevice);

    int outW_ = 1, outH_ = 1;
    StageView view_;
    uint32_t background_ = 0x000000;
    Matrix deviceFromStage_;
    std::unordered_map<std::string, int> artIds_;
    std::unordered_map<const TextField*, TextEntry> text_;
    uint64_t renders_ = 0;
    int pendingArt_ = 0;
    bool shownArt_ = false;  // some art has been drawn
};

}  // namespace eng
