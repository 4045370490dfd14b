#pragma once
// How the stage fills an output (a window, a browser page) of another shape than its own, and
// the stage point under an output pixel: every backend maps its pointer through these.
#include <optional>

#include "engine/display/Geometry.h"

namespace eng {

enum class StageFit {
    Stretch,    // the stage covers the output exactly, stretched when the shapes differ (phones)
    Letterbox,  // the stage keeps its shape, as large as fits, centred between bars (desktop)
};
// The fit of this platform: letterbox on the desktop and in a browser, stretch on phone apps.
StageFit platformStageFit();

// Where the stage stands in an output of outW × outH pixels.
struct StageView {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const StageView&) const = default;
};
StageView fitStage(int outW, int outH, double stageW, double stageH, StageFit fit);
// The stage point under an output pixel position, or nothing when it lies on the bars.
std::optional<Point> stagePointIn(const StageView& view, double px, double py, double stageW, double stageH);

}  // namespace eng
