/*
 * Passes drawing and PNG writing on to the Cairo renderer it owns, and reads single pixels back
 * from that renderer's image. writePng() and pixel() show the last drawing; screenshot() draws
 * first.
 */
#include "engine/backends/headless/HeadlessRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <memory>

#include "engine/backends/cairo/PangoText.h"

namespace eng {

HeadlessRenderer::HeadlessRenderer(int width, int height) : cairo_(width, height) {}

void HeadlessRenderer::render(Stage& stage) { cairo_.render(stage); }

bool HeadlessRenderer::writePng(const std::string& path) const { return eng::writePng(cairo_.surface(), path); }

bool HeadlessRenderer::screenshot(Stage& stage, const std::string& path) {
    render(stage);
    return writePng(path);
}

uint32_t HeadlessRenderer::pixel(int x, int y) const {
    cairo_surface_t* s = cairo_.surface();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return 0;
    // Cairo may hold back drawing, so it must be flushed before its memory is read. The stride
    // counts bytes and can exceed the width times four.
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    // Undoes Cairo's premultiplied alpha, rounding to nearest: with alpha 128 a stored 64 gives
    // (64 * 255 + 64) / 128 = 128. Alpha 0 has returned already, so the division is defined.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void installPangoMeasurer() { setTextMeasurer(std::make_shared<PangoTextMeasurer>()); }

bool screenshot(Stage& stage, const std::string& path, int width, int height) {
    return renderStageToPng(stage, path, width, height);
}

}  // namespace eng
