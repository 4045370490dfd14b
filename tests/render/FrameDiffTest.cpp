// What the software window pushes: only the pixels that changed, in rectangles of whole bands.
#ifdef DH_HAVE_SDL
#include <gtest/gtest.h>

#include <vector>

#include "engine/backends/sdl/FrameDiff.h"

using namespace eng;

TEST(FrameDiff, OnlyChangedPixelsAreCopiedInOneRectanglePerRunOfChangedBands) {
    // Five bands leave room for an untouched band between two changed ones, and put the last row
    // in the band starting at 4 * kDiffBand.
    constexpr int W = 40, H = 5 * kDiffBand;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // pixels (x, y) that differ
        std::vector<PixelRect> rects;
    };
    // For adjacent bands, x 5 and x 20 give one rectangle from 5, 20 - 5 + 1 = 16 wide and two
    // bands high.
    const Case cases[] = {
        {"nothing changed", {}, {}},
        {"one pixel", {{7, 3}}, {{7, 0, 1, kDiffBand}}},
        {"two bands apart", {{2, 1}, {30, 3 * kDiffBand + 2}},
         {{2, 0, 1, kDiffBand}, {30, 3 * kDiffBand, 1, kDiffBand}}},
        {"adjacent bands join", {{5, kDiffBand - 1}, {20, kDiffBand}}, {{5, 0, 16, 2 * kDiffBand}}},
        {"the last column and row", {{W - 1, H - 1}}, {{W - 1, 4 * kDiffBand, 1, kDiffBand}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> src(W * H, 0xFF000000), dst(W * H, 0xFF000000);
        for (auto [x, y] : c.changed) src[y * W + x] = 0xFF112233;
        std::vector<PixelRect> rects;
        // Strides are in bytes: 40 pixels of 4 bytes make 160.
        long copied = copyChangedPixels(reinterpret_cast<const uint8_t*>(src.data()), W * 4,
                                        reinterpret_cast<uint8_t*>(dst.data()), W * 4, W, H, rects);
        EXPECT_EQ(rects, c.rects);
        // The result counts changed pixels, not the area of the rectangles: 2 for the adjacent
        // bands.
        EXPECT_EQ(copied, long(c.changed.size()));
        EXPECT_EQ(src, dst);  // afterwards the window holds the picture exactly
    }
}
#endif
