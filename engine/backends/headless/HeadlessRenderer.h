#pragma once
// Drawing for headless runs: the stage drawn in software into an image, written as PNG on
// request, so that a test or a developer can look at any moment of the game.
//
// Headless runs measure text with the simple measurer unless they draw: a run that makes
// pictures calls installPangoMeasurer() before building its text fields, so that the text
// sizes the game lays out with are the sizes drawn.
#include <cstdint>
#include <string>

#include "engine/backends/cairo/CairoRenderer.h"

namespace eng {

class HeadlessRenderer : public Renderer {
public:
    explicit HeadlessRenderer(int width = 1200, int height = 800);

    // Draws the stage into the image; the stage calls it after every frame that changed
    // something visible once the renderer is set on it.
    void render(Stage& stage) override;
    void prepare(const DisplayObject& tree) override { cairo_.prepare(tree); }
    bool drawAgain() const override { return cairo_.drawAgain(); }
    // Writes the last drawing as PNG.
    bool writePng(const std::string& path) const;
    // Draws the stage now and writes it.
    bool screenshot(Stage& stage, const std::string& path);

    void setSize(int width, int height) { cairo_.setOutputSize(width, height); }
    int width() const { return cairo_.outputWidth(); }
    int height() const { return cairo_.outputHeight(); }
    // A pixel of the last drawing as 0xAARRGGBB, not premultiplied; 0 outside the image.
    uint32_t pixel(int x, int y) const;
    cairo_surface_t* surface() const { return cairo_.surface(); }
    CairoRenderer& cairo() { return cairo_; }
    uint64_t renders() const { return cairo_.renders(); }

private:
    CairoRenderer cairo_;
};

// Makes text fields measure with Pango, as the drawing does.
void installPangoMeasurer();
// Draws the stage at width × height pixels into a PNG file. Answers false (with a trace)
// when the file cannot be written.
bool screenshot(Stage& stage, const std::string& path, int width = 1200, int height = 800);

}  // namespace eng
