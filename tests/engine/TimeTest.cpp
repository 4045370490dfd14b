// Timers, the frame rate, the order of one frame, and tweens, on the virtual clock.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/time/Timer.h"
#include "engine/time/Tween.h"

using namespace eng;

namespace {

// Steps a HeadlessDriver's virtual clock and checks what Timer, the stage and the tweens do on
// each frame, with times that can be worked out beforehand. Timers and tweens move on when a frame
// runs, so a delay ends at the first frame that reaches it. Neither is handed the driver: tweens
// are reached through Runtime::current(), so a test makes its driver first. Listeners are held in
// scoped connections, and several tests destroy a timer, an owner or the whole driver early to
// check that nothing runs afterwards.
TEST(Time, OneShotTimerFiresOnceAfterItsDelay) {
    HeadlessDriver d;  // 24 fps: a frame is 41.67 ms
    Timer t(100, 1);
    std::vector<int> fired;
    int completes = 0;
    ScopedConnection c1 = t.addEventListener(events::TIMER, [&](Event&) { fired.push_back(getTimer()); });
    ScopedConnection c2 = t.addEventListener(events::TIMER_COMPLETE, [&](Event&) { ++completes; });
    t.start();
    d.advanceMs(1000);
    ASSERT_EQ(fired.size(), 1u);
    // Frames fall at 41.67, 83.33 and 125 ms; the second is still short of 100, so the third one
    // fires the timer.
    EXPECT_EQ(fired[0], 125);  // the first frame at or after 100 ms
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
}

TEST(Time, ChangedDelayRestartsTheInterval) {
    HeadlessDriver d;
    Timer t(100, 1);
    std::vector<int> fired;
    ScopedConnection c3 = t.addEventListener(events::TIMER, [&](Event&) { fired.push_back(getTimer()); });
    t.start();
    d.advanceFrames(2);  // 83 ms
    // The new delay counts from this moment and not from start(), so the timer is due at about 83
    // + 1700 = 1783 ms. The first advance below ends near 1083 ms, the second near 2083 ms.
    t.setDelay(1700);    // the subtitle timer gets a new reading time per line
    d.advanceMs(1000);
    EXPECT_TRUE(fired.empty());
    d.advanceMs(1000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 83 + 1700);
    // 42 ms is one frame rounded up, the most that waiting for a frame can add.
    EXPECT_LT(fired[0], 83 + 1700 + 42);
}

TEST(Time, ResetStopsAndZeroesAndAReusedTimerStartsAfresh) {
    HeadlessDriver d;
    Timer t(100, 1);
    int fired = 0;
    ScopedConnection c4 = t.addEventListener(events::TIMER, [&](Event&) { ++fired; });
    t.start();
    d.advanceMs(50);
    t.reset();
    EXPECT_EQ(t.currentCount(), 0);
    d.advanceMs(500);
    EXPECT_EQ(fired, 0);
    t.start();
    // 200 ms leaves room for the full 100 ms delay counted from the second start, and for only one
    // firing, since the timer is made for one.
    d.advanceMs(200);
    EXPECT_EQ(fired, 1);
}

TEST(Time, RepeatingTimerAndDestroyedTimers) {
    HeadlessDriver d;
    d.stage().setFrameRate(100);  // 10 ms frames
    auto t = std::make_unique<Timer>(30, 3);
    int fired = 0;
    ScopedConnection c5 = t->addEventListener(events::TIMER, [&](Event&) { ++fired; });
    t->start();
    // With 10 ms frames the timer fires at 30 and 60 ms; the third firing would be due at 90.
    d.advanceMs(65);
    EXPECT_EQ(fired, 2);
    // This is the pointer's reset, not Timer::reset as in the test above. c5 outlives the timer it
    // was connected to, so releasing the connection later must cope with a source that is gone.
    t.reset();  // destroyed while running: never fires again, nothing dangles
    d.advanceMs(200);
    EXPECT_EQ(fired, 2);
}

TEST(Time, FrameRateNearZeroAndBack) {
    HeadlessDriver d;
    auto mc = fx::TimelineBuilder(100).make();
    d.stage().addChild(mc);
    d.frame();
    int before = mc->currentFrame();
    d.stage().setFrameRate(0.01);  // the background mode of a phone
    double t0 = d.nowMs();
    d.frame();
    EXPECT_NEAR(d.nowMs() - t0, 100000, 1e-6);  // one frame every 100 s
    EXPECT_EQ(mc->currentFrame(), before + 1);
    // Notices still arrive without waiting for a frame.
    std::vector<std::string> seen;
    Connections c;
    c += d.stage().addEventListener(events::ACTIVATE, [&](Event&) { seen.push_back("activate"); });
    d.stage().postActivation(true);
    d.stage().processNotices();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(mc->currentFrame(), before + 1);  // but clips did not move
    d.stage().setFrameRate(24);
    t0 = d.nowMs();
    d.advanceFrames(24);
    // The restored rate holds from the next frame on: if the 100 s interval were still pending,
    // these 24 frames would take far more than one second.
    EXPECT_NEAR(d.nowMs() - t0, 1000, 1e-6);
    // One slow frame and 24 normal ones make 25. The timeline has 100 frames, so it does not wrap
    // round in between.
    EXPECT_EQ(mc->currentFrame(), before + 25);
}

TEST(Time, OneFrameRunsNoticesThenClipsThenEnterFrameThenDrawing) {
    struct OrderRenderer : Renderer {
        std::vector<std::string>* log;
        void render(Stage&) override { log->push_back("draw"); }
    };
    HeadlessDriver d;
    std::vector<std::string> log;
    OrderRenderer r;
    r.log = &log;
    d.stage().setRenderer(&r);
    fx::TimelineBuilder b(3);
    b.event(2, "ENTERED");
    auto mc = b.make();
    d.stage().addChild(mc);
    d.frame();
    // Drops what the first frame drew, so that the log holds one frame only.
    log.clear();
    Connections c;
    auto btn = fx::box(0, 0, 10, 10, "btn");
    d.stage().addChild(btn);
    c += btn->addEventListener(events::MOUSE_DOWN, [&](Event&) { log.push_back("input"); });
    c += mc->addEventListener("ENTERED", [&](Event&) { log.push_back("clip"); });
    c += mc->addEventListener(events::ENTER_FRAME, [&](Event&) { log.push_back("enterFrame"); });
    // A delay of 1 ms is shorter than any frame here, so the timer is due on the very next one.
    Timer t(1, 1);
    c += t.addEventListener(events::TIMER, [&](Event&) { log.push_back("timer"); });
    t.start();
    // press runs a frame by itself, which is why one call yields the whole sequence with no
    // d.frame() after it.
    d.press(5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "timer", "clip", "enterFrame", "draw"}));
    log.clear();
    // A stopped clip still gets ENTER_FRAME, but it no longer changes the picture. The one-shot
    // timer is used up, so it adds no entry either.
    mc->stop();
    d.frame();  // nothing visible changed: no drawing
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame"}));
    // r is declared after d and so is destroyed first; without this the stage would be left with a
    // pointer to a dead renderer.
    d.stage().setRenderer(nullptr);
}

TEST(Time, TweensStepOncePerFrameAndDieWithTheirOwner) {
    HeadlessDriver d;  // 24 fps
    auto owner = std::make_shared<int>(0);
    double value = 0;
    int steps = 0;
    bool done = false;
    // The values are getter, setter, target, seconds, easing, a call per step and a call at the
    // end. Half a second at 24 fps is 12 frames, so a linear tween to 1.0 stands at 0.5 after 6.
    Runtime::current().tweens().to(owner, {[&] { return value; }, [&](double v) { value = v; }, 1.0, 0.5, "linear",
                                           [&] { ++steps; }, [&] { done = true; }});
    d.advanceFrames(6);
    EXPECT_NEAR(value, 0.5, 1e-9);
    EXPECT_EQ(steps, 6);
    d.advanceFrames(6);
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_TRUE(done);

    value = 0;
    TweenSpec slow;
    slow.get = [&] { return value; };
    slow.set = [&](double v) { value = v; };
    slow.to = 1.0;
    slow.seconds = 1.0;
    Runtime::current().tweens().to(owner, slow);
    d.frame();
    // Tweens are looked up by the owner's address, so the raw pointer is enough to stop them.
    Runtime::current().tweens().killTweensOf(owner.get());
    double held = value;
    d.advanceFrames(5);
    EXPECT_EQ(value, held);

    slow.to = 5.0;
    Runtime::current().tweens().to(owner, slow);
    // This drops the only shared pointer to the owner before the tween has run a frame. If the
    // tween kept its owner alive, the value would now move towards 5; empty() below also shows
    // that the tween is removed and not just skipped.
    owner.reset();
    d.advanceFrames(5);
    EXPECT_EQ(value, held);
    EXPECT_TRUE(Runtime::current().tweens().empty());
}

TEST(Time, RandomIsUniformAndRepeatableForASeed) {
    HeadlessDriver a(600, 400, 7);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(eng::random());
    // Making a second driver with seed 7 starts the sequence over, even though the first driver
    // still exists.
    HeadlessDriver b(600, 400, 7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(eng::random(), first[i]);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        double r = eng::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    // The mean of 10000 uniform draws strays by about 0.003, so 0.02 is a wide margin, and the
    // fixed seed gives the same draws on every run.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace

namespace {

TEST(Time, TimersThatOutliveTheirRuntimeAreHarmless) {
    // A singleton may hold a timer past the end of the run that made it.
    std::unique_ptr<Timer> idle, running;
    {
        HeadlessDriver d;
        idle = std::make_unique<Timer>(100, 1);
        running = std::make_unique<Timer>(100, 1);
        running->start();
    }
    // The driver is gone by now. The calls from here on have no checks after them: the test passes
    // if starting, changing and destroying the timers does not crash, both for one that was
    // running and for one never started.
    running->start();
    running->setDelay(50);
    idle.reset();
    running.reset();
}

}  // namespace
