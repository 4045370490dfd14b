// The hand of the headless driver, which sees the stage drawn with cairo, and the sight's
// picture read from cairo's pixels (the window's hand reads the window's own).
#include "app/playthrough/Playthrough.h"

#include <cairo.h>

#include <algorithm>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/HeadlessRenderer.h"

namespace play {

CairoSight::CairoSight() = default;
CairoSight::~CairoSight() = default;
void CairoSight::forget() { eye_.reset(); }

void readSight(const unsigned char* data, int stride, std::vector<uint32_t>& picture) {
    picture.resize(size_t(kSightWidth) * kSightHeight);
    for (int y = 0; y < kSightHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kSightWidth; ++x) {
            // The stage is opaque; a pixel that is not takes its colour without the alpha.
            uint32_t p = row[x], a = p >> 24;
            auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
            picture[size_t(y) * kSightWidth + x] =
                a == 255 ? p & 0xFFFFFF : (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    }
}

bool CairoSight::look(eng::Stage& stage, std::vector<uint32_t>& picture) {
    if (!eye_) eye_ = std::make_unique<eng::HeadlessRenderer>(kSightWidth, kSightHeight);
    eye_->render(stage);
    cairo_surface_t* s = eye_->surface();
    cairo_surface_flush(s);
    readSight(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), picture);
    return true;
}

eng::Stage& HeadlessHand::stage() { return driver_.stage(); }
bool HeadlessHand::settle() {
    for (int i = 0, quiet = 0; i < 24 * 120; ++i) {
        driver_.frame();
        quiet = atRest(driver_.stage()) ? quiet + 1 : 0;
        if (quiet >= 3) return true;
    }
    return false;
}
void HeadlessHand::frames(int n) { driver_.advanceFrames(n); }
bool HeadlessHand::reachable(eng::DisplayObject* o, eng::Point& at) { return driver_.reachablePoint(o, at); }
void HeadlessHand::tap(eng::Point at) { driver_.tap(at.x, at.y); }
void HeadlessHand::drag(eng::Point from, eng::Point to) {
    driver_.move(from.x, from.y);
    driver_.press(from.x, from.y);
    for (int i = 1; i <= 8; ++i)
        driver_.move(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
    driver_.release(to.x, to.y);
}

void HeadlessHand::move(eng::Point to) { driver_.move(to.x, to.y); }

}  // namespace play
