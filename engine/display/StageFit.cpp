/*
 * Places the stage in an output as a pixel rectangle and maps pixels back through that same
 * rectangle, so a pointer position comes out right only with the view the stage is shown in.
 */
#include "engine/display/StageFit.h"

#include <algorithm>
#include <cmath>

namespace eng {

StageFit platformStageFit() {
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    return StageFit::Stretch;
#else
    return StageFit::Letterbox;
#endif
}

StageView fitStage(int outW, int outH, double stageW, double stageH, StageFit fit) {
    if (outW <= 0 || outH <= 0) return {};
    if (fit == StageFit::Stretch || stageW <= 0 || stageH <= 0) return {0, 0, outW, outH};
    // As large as fits; the side that fills the output keeps every pixel, the other is rounded.
    double scale = std::min(outW / stageW, outH / stageH);
    // A 600 × 400 stage in a 1000 × 500 output gets scale 1.25, so w = 750, h = 500 and x = 125.
    // The lower bound of 1 keeps a very thin output from rounding a side to zero.
    int w = std::clamp(int(std::lround(stageW * scale)), 1, outW);
    int h = std::clamp(int(std::lround(stageH * scale)), 1, outH);
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

std::optional<Point> stagePointIn(const StageView& v, double px, double py, double stageW, double stageH) {
    if (v.w <= 0 || v.h <= 0) return std::nullopt;
    if (px < v.x || py < v.y || px >= v.x + v.w || py >= v.y + v.h) return std::nullopt;
    return Point{(px - v.x) * stageW / v.w, (py - v.y) * stageH / v.h};
}

}  // namespace eng
