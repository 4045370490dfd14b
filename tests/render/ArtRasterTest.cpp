// A raster is drawn only round what its art paints (its document cropped there), and is still
// the picture that drawing the art's whole box makes, placed where the raster says it lies.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backends/cairo/ArtCache.h"

namespace {

// A cutscene's layer: the stage's box padded out, and in it a group drawn at half opacity, a
// square with a blurred shadow that spills beyond it, and a faint thin line further off.
const char* kLayer = R"svg(
  <rect width="600" height="400" fill="none"/>
  <defs><filter id="shadow" x="-30%" y="-30%" width="160%" height="160%">
    <feGaussianBlur in="SourceAlpha" stdDeviation="5"/><feOffset dx="4" dy="4"/>
    <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter></defs>
  <g opacity="0.5"><circle cx="300" cy="200" r="30" fill="#c04040"/><circle cx="320" cy="210" r="30" fill="#4040c0"/></g>
  <rect x="380" y="150" width="40" height="40" fill="#40c040" filter="url(#shadow)"/>
  <path d="M250 300.3 L420 290.7" stroke="#e0e0e0" stroke-opacity="0.15" stroke-width="1"/>)svg";

std::shared_ptr<const eng::ArtSource> art(const std::string& key, const std::string& body) {
    auto a = std::make_shared<eng::ArtSource>();
    a->key = key;
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='400' viewBox='0 0 600 400'>" + body + "</svg>";
    a->width = 600, a->height = 400;
    return a;
}

uint32_t pixel(const eng::ArtCache::Raster& r, int x, int y) {
    x -= r.x, y -= r.y;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(r.surface) || y >= cairo_image_surface_get_height(r.surface))
        return 0;
    auto row = cairo_image_surface_get_data(r.surface) + size_t(y) * cairo_image_surface_get_stride(r.surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// The largest difference of a channel.
int apart(uint32_t p, uint32_t q) {
    int most = 0;
    for (int c = 0; c < 32; c += 8) most = std::max(most, std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF)));
    return most;
}

TEST(ArtRaster, DrawnRoundWhatItPaintsItIsTheWholeBoxsPicture) {
    // The same layer with a dot in two far corners paints its whole box, so all of it is drawn.
    auto layer = art("layer", kLayer);
    auto whole = art("whole", std::string(kLayer) + R"(<rect width="1" height="1" fill="#fff"/>
                                                     <rect x="599" y="399" width="1" height="1" fill="#fff"/>)");
    for (double scale : {1.0, 2.5}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        eng::ArtCache cache;
        double sx = scale, sy = scale;
        const eng::ArtCache::Raster* part = cache.raster(*layer, sx, sy);
        const eng::ArtCache::Raster* all = cache.raster(*whole, sx, sy);
        ASSERT_TRUE(part && all);
        EXPECT_EQ(all->x, 0);
        const int w = cairo_image_surface_get_width(part->surface), h = cairo_image_surface_get_height(part->surface);
        EXPECT_LT(double(w) * h, 0.25 * 600 * 400 * scale * scale) << "only what the layer paints is kept";
        int differing = 0;
        for (int y = 0; y < int(400 * scale); ++y)
            for (int x = 0; x < int(600 * scale); ++x) {
                bool corner = (x < 4 && y < 4) || (x >= int(599 * scale) - 1 && y >= int(399 * scale) - 1);
                if (!corner && apart(pixel(*part, x, y), pixel(*all, x, y)) > 2) ++differing;
            }
        // Rounding apart at most: the blur's faintest edge comes out 2 in 255 apart in the
        // smaller picture.
        EXPECT_EQ(differing, 0);
        // The shadow spills to the right of and below the square; the faint line is kept too.
        EXPECT_NE(pixel(*part, int(423 * scale), int(193 * scale)) >> 24, 0u);
        EXPECT_NE(pixel(*part, int(260 * scale), int(300 * scale)) >> 24, 0u);
    }
}

}  // namespace
