#pragma once
// Finding what changed between two pictures of 32-bit pixels, so that a window pushes only
// the rectangles that changed to the display.
#include <cstdint>
#include <vector>

namespace eng {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Rows are compared in bands of this many rows; a changed rectangle spans whole bands.
constexpr int kDiffBand = 16;

// Copies into dst every pixel of src that differs from it (both width × height, 4 bytes a
// pixel, rows stride bytes apart) and answers in out the rectangles that changed: for each run
// of bands with changes, one rectangle from the leftmost to the rightmost changed column.
// Answers the number of pixels copied.
long copyChangedPixels(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height,
                       std::vector<PixelRect>& out);

}  // namespace eng
