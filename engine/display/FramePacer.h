#pragma once
// When a frame loop runs its next frame: the pacing of the window's loop, the headless driver's
// and the browser's animation callbacks, kept apart from any clock so that it can be tried on a
// virtual one.
//
// Each time the loop may act it asks next() with what the stage needs (Stage::frameNeed), the
// runtime's clock, the wall clock and the frame interval, and is told to run a frame now, to
// sleep until a wall time, or to sleep until a notice arrives (input, posted work, a wake). After
// running a frame it says so with frameRanAt().
//
// The bookkeeping is one "due" time: when the next frame may start. Frames keep to their times
// (due moves by one interval per frame); a loop that falls more than a frame behind, or comes
// back from a rest, starts counting again from the frame it runs rather than racing to catch
// up. A timer's frame is never before the frame is due, and never before the timer is due: the
// runtime's clock is read before the wall clock, so the time left to the timer is never short.
// A change of the frame rate moves the due time: the next frame is due one new interval after
// the last one began.
#include "engine/display/Stage.h"

namespace eng {

class FramePacer {
public:
    struct Step {
        enum class Kind {
            RunFrame,          // run a frame now
            SleepUntil,        // nothing to do before wakeAtMs on the wall clock
            SleepUntilNotice,  // nothing to do until a notice arrives
        };
        Kind kind = Kind::RunFrame;
        double wakeAtMs = 0;
    };

    // The first frame is due at once.
    explicit FramePacer(double wallNowMs = 0) : due_(wallNowMs) {}

    // What the loop does now. runtimeNowMs is read before wallNowMs.
    Step next(const Stage::FrameNeed& need, double runtimeNowMs, double wallNowMs, double intervalMs);
    // The frame asked for by next() at wallNowMs has run; intervalMs is the frame interval after
    // it (the frame may have changed the rate).
    void frameRanAt(double wallNowMs, double intervalMs);
    // Counting starts again: the next frame is due at wallNowMs.
    void restart(double wallNowMs);

    // When the next frame may start, on the wall clock.
    double dueMs() const { return due_; }

private:
    double due_;
    double interval_ = 0;  // the interval the due time was counted with; 0 before the first
};

}  // namespace eng
