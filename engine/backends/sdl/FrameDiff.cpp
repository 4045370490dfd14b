/*
 * Brings dst up to date with src row by row, while gathering the changed columns of each band and
 * joining neighbouring changed bands into one rectangle.
 */
#include "engine/backends/sdl/FrameDiff.h"

#include <algorithm>
#include <cstring>

namespace eng {

long copyChangedPixels(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height,
                       std::vector<PixelRect>& out) {
    out.clear();
    if (width <= 0 || height <= 0) return 0;
    const size_t rowBytes = size_t(width) * 4;
    long copied = 0;
    PixelRect run;  // the run of changed bands being gathered; h == 0 when none
    for (int band = 0; band < height; band += kDiffBand) {
        const int end = std::min(height, band + kDiffBand);
        int left = width, right = -1;
        for (int y = band; y < end; ++y) {
            auto s = reinterpret_cast<const uint32_t*>(src + size_t(y) * srcStride);
            auto d = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
            // Besides skipping equal rows, this guarantees a differing pixel, without which the
            // two scans below would run off the row.
            if (std::memcmp(s, d, rowBytes) == 0) continue;
            int a = 0, b = width - 1;
            while (s[a] == d[a]) ++a;
            while (s[b] == d[b]) --b;
            // Equal pixels between the outermost changes are copied and counted too: changes at
            // columns 3 and 7 copy 5 pixels.
            std::memcpy(d + a, s + a, size_t(b - a + 1) * 4);
            copied += b - a + 1;
            left = std::min(left, a), right = std::max(right, b);
        }
        if (right < 0) {
            if (run.h > 0) out.push_back(run), run = {};
            continue;
        }
        if (run.h == 0) {
            run = {left, band, right - left + 1, end - band};
        } else {
            // Widens the run to cover both: columns 10 to 19 joined with 5 to 12 give x 5, width
            // 15.
            int l = std::min(run.x, left), r = std::max(run.x + run.w - 1, right);
            run.x = l, run.w = r - l + 1, run.h = end - run.y;
        }
    }
    if (run.h > 0) out.push_back(run);
    return copied;
}

}  // namespace eng
