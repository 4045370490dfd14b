/*
 * Turns a stage's need and two clock readings into an answer to run or sleep, measured against one
 * due time that each finished frame moves on.
 */
#include "engine/display/FramePacer.h"

#include <algorithm>

namespace eng {

FramePacer::Step FramePacer::next(const Stage::FrameNeed& need, double runtimeNowMs, double wallNowMs,
                                  double intervalMs) {
    // A due time of 116 counted with interval 16 becomes 140 when the interval turns 40, since the
    // last frame began at 100. After restart the stored 0 leaves it alone.
    if (interval_ > 0 && intervalMs != interval_) due_ += intervalMs - interval_;
    interval_ = intervalMs;
    using Need = Stage::FrameNeed::Kind;
    double at = 0;
    switch (need.kind) {
        case Need::EveryFrame: at = due_; break;
        case Need::AtTime: at = std::max(due_, wallNowMs + std::max(0.0, need.atMs - runtimeNowMs)); break;
        case Need::Rest: return {Step::Kind::SleepUntilNotice, 0};
    }
    if (wallNowMs >= at) return {Step::Kind::RunFrame, wallNowMs};
    return {Step::Kind::SleepUntil, at};
}

void FramePacer::frameRanAt(double wallNowMs, double intervalMs) {
    due_ = wallNowMs - due_ > intervalMs ? wallNowMs + intervalMs : due_ + intervalMs;
    interval_ = intervalMs;
}

void FramePacer::restart(double wallNowMs) {
    due_ = wallNowMs;
    interval_ = 0;
}

}  // namespace eng
