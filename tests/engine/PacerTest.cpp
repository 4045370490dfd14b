// The frame loop's pacing (FramePacer) on a virtual clock: what it says to do, and the frame
// times of loops that follow it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/display/FramePacer.h"

using namespace eng;

namespace {

using Need = Stage::FrameNeed;
using Do = FramePacer::Step::Kind;
constexpr double kI = 1000.0 / 60;

Need every() { return {Need::Kind::EveryFrame, 0}; }
Need at(double ms) { return {Need::Kind::AtTime, ms}; }
Need rest() { return {Need::Kind::Rest, 0}; }

// A loop on a virtual wall clock that sleeps exactly as long as it is told, and whose frames
// each take `cost` milliseconds; notices never come. Answers when each frame began.
std::vector<double> framesOfALoop(double untilMs, double cost, const std::function<Need(double wall, size_t framesRun)>& needAt,
                                  double runtimeOffset = 0) {
    double wall = 1000;
    FramePacer pacer(wall);
    std::vector<double> began;
    while (wall < untilMs) {
        FramePacer::Step s = pacer.next(needAt(wall, began.size()), wall - runtimeOffset, wall, kI);
        if (s.kind == Do::RunFrame) {
            began.push_back(wall);
            pacer.frameRanAt(wall, kI);
            wall += cost;
        } else if (s.kind == Do::SleepUntil) {
            EXPECT_GT(s.wakeAtMs, wall) << "a sleep into the past";
            wall = s.wakeAtMs;
        } else {
            break;
        }
    }
    return began;
}

}  // namespace

TEST(Pacer, SaysWhatToDoForEachNeed) {
    struct Case {
        const char* what;
        Need need;
        double runtimeNow, wallNow;
        Do expect;
        double wakeAt;
    };
    // One frame ran at wall 1000: the next is due at 1000 + kI. The runtime's clock reads 400
    // when the wall reads 1000.
    const Case cases[] = {
        {"every frame, before it is due", every(), 405, 1005, Do::SleepUntil, 1000 + kI},
        {"every frame, when it is due", every(), 400 + kI, 1000 + kI, Do::RunFrame, 0},
        {"every frame, late", every(), 450, 1050, Do::RunFrame, 0},
        {"a timer later than the frame", at(700), 405, 1005, Do::SleepUntil, 1300},
        {"a timer before the frame is due", at(406), 405, 1005, Do::SleepUntil, 1000 + kI},
        {"a timer due, and the frame too", at(420), 420, 1020, Do::RunFrame, 0},
        {"a timer already past, frame due", at(100), 430, 1030, Do::RunFrame, 0},
        {"a rest", rest(), 430, 1030, Do::SleepUntilNotice, 0},
    };
    for (const Case& c : cases) {
        FramePacer pacer(1000);
        ASSERT_EQ(pacer.next(every(), 400, 1000, kI).kind, Do::RunFrame);
        pacer.frameRanAt(1000, kI);
        FramePacer::Step s = pacer.next(c.need, c.runtimeNow, c.wallNow, kI);
        EXPECT_EQ(s.kind, c.expect) << c.what;
        if (c.expect == Do::SleepUntil) {
            EXPECT_DOUBLE_EQ(s.wakeAtMs, c.wakeAt) << c.what;
        }
    }
}

TEST(Pacer, FramesKeepToTheirTimesAndALoopFarBehindStartsCountingAgain) {
    // On time: sixty frames in a second, one interval apart.
    std::vector<double> t = framesOfALoop(1990, 2, [](double, size_t) { return every(); });
    ASSERT_EQ(t.size(), 60u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], kI, 1e-6);

    // Frames a little late keep the beat: a frame late by less than an interval is followed
    // by one that is due on the old beat.
    FramePacer pacer(0);
    pacer.frameRanAt(0, kI);
    ASSERT_EQ(pacer.next(every(), 0, kI + 10, kI).kind, Do::RunFrame);
    pacer.frameRanAt(kI + 10, kI);
    EXPECT_DOUBLE_EQ(pacer.dueMs(), 2 * kI);

    // Frames that take three intervals each: the loop does not race to catch up, each frame
    // follows the last at once and no two run closer than an interval.
    t = framesOfALoop(2000, 3 * kI, [](double, size_t) { return every(); });
    ASSERT_GE(t.size(), 19u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 3 * kI, 1e-6);

    // A frame far behind counts again from itself.
    pacer.frameRanAt(10 * kI, kI);
    EXPECT_DOUBLE_EQ(pacer.dueMs(), 11 * kI);
}

TEST(Pacer, ATimerRunsItsFrameWhenItIsDueAndNeverEarly) {
    // The runtime's clock is 600 ms behind the wall; a timer due at runtime 900 is due at wall 1500.
    std::vector<double> t = framesOfALoop(3000, 1, [](double, size_t ran) { return ran == 0 ? at(900) : rest(); }, 600);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0], 1500);
}

TEST(Pacer, AnEndedRestRunsAtOnceAndARateChangeMovesTheDueTime) {
    FramePacer pacer(0);
    pacer.frameRanAt(0, kI);
    EXPECT_EQ(pacer.next(rest(), 0, 5, kI).kind, Do::SleepUntilNotice);
    // A notice after a long rest: its frame runs at once and counting starts from it.
    ASSERT_EQ(pacer.next(every(), 0, 5000, kI).kind, Do::RunFrame);
    pacer.frameRanAt(5000, kI);
    EXPECT_DOUBLE_EQ(pacer.dueMs(), 5000 + kI);

    // The rate falls to 1 frame a second between frames: the next frame is due one new
    // interval after the last began, and back at 60 one old interval after.
    FramePacer::Step s = pacer.next(every(), 0, 5001, 1000);
    EXPECT_EQ(s.kind, Do::SleepUntil);
    EXPECT_DOUBLE_EQ(s.wakeAtMs, 6000);
    s = pacer.next(every(), 0, 5002, kI);
    EXPECT_DOUBLE_EQ(s.wakeAtMs, 5000 + kI);

    // A rate change made by a frame counts from that frame.
    ASSERT_EQ(pacer.next(every(), 0, 5000 + kI, kI).kind, Do::RunFrame);
    pacer.frameRanAt(5000 + kI, 100);
    EXPECT_DOUBLE_EQ(pacer.next(every(), 0, 5020, 100).wakeAtMs, 5100 + kI);

    // restart: due at once.
    pacer.restart(7000);
    EXPECT_EQ(pacer.next(every(), 0, 7000, kI).kind, Do::RunFrame);
}
