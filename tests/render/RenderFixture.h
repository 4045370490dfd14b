#pragma once
// A stage on a virtual clock with a headless renderer at twice the stage's size, and helpers
// that read the pixels back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/display/Stage.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"

namespace rt {

struct Rgb {
    int r, g, b;
};
inline Rgb rgb(uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

// A pixel of an ARGB32 image as stored (premultiplied).
inline uint32_t pixelOf(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto row = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// The box of the pixels whose alpha exceeds a threshold, in pixels; empty when none.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
};
inline InkBox inkBox(cairo_surface_t* s, int threshold = 48) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    InkBox b{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if (int(row[x] >> 24) > threshold) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    }
    if (b.right < 0) return {};
    return b;
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr double kScale = 2;  // pixels per stage unit

    void SetUp() override {
        previousSink = eng::setTraceSink([this](std::string_view line) { traces.emplace_back(line); });
        stage->setRenderer(&renderer);
    }
    void TearDown() override {
        stage->setRenderer(nullptr);
        eng::setTraceSink(previousSink);
    }

    // Runs a frame; the stage draws when something changed.
    void frame() {
        stage->frame();
        stage->drawIfChanged();
    }
    // The colour at a stage point of the last drawing.
    Rgb at(double x, double y) const { return rgb(renderer.pixel(int(x * kScale), int(y * kScale))); }
    uint32_t argbAt(double x, double y) const { return renderer.pixel(int(x * kScale), int(y * kScale)); }
    bool traced(std::string_view part) const {
        for (auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    eng::Runtime runtime{std::make_shared<eng::VirtualClock>()};
    eng::RuntimeScope scope{runtime};
    std::shared_ptr<eng::Stage> stage = std::make_shared<eng::Stage>();
    eng::HeadlessRenderer renderer{1200, 800};
    std::vector<std::string> traces;
    eng::TraceSink previousSink;
};

}  // namespace rt

#define EXPECT_RGB_NEAR(actual, R, G, B, tol)          \
    do {                                               \
        rt::Rgb c_ = (actual);                         \
        EXPECT_NEAR(c_.r, R, tol) << "red";            \
        EXPECT_NEAR(c_.g, G, tol) << "green";          \
        EXPECT_NEAR(c_.b, B, tol) << "blue";           \
    } while (0)
