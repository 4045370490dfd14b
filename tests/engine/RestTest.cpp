// When the stage needs its next frame (Stage::frameNeed), and leaving out the frames of a rest:
// the same time spent frame by frame and with the frames the stage did not need left out ends
// in the same state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "engine/backends/headless/FakeHttpService.h"
#include "engine/time/Timer.h"
#include "engine/time/Tween.h"

using namespace eng;

namespace {

using Kind = Stage::FrameNeed::Kind;

struct CountingRenderer : Renderer {
    int draws = 0;
    void render(Stage&) override { ++draws; }
};

// Whatever a case makes, kept alive until the need has been read.
struct Held {
    std::vector<std::shared_ptr<void>> objects;
    Connections conns;
    std::unique_ptr<Timer> timer;
};

struct NeedCase {
    const char* what;
    std::function<void(HeadlessDriver&, Held&)> setUp;
    Kind kind;
    bool frameBetween = true;  // a frame runs (and draws) between the set-up and the question
};

TEST(Rest, TheStageSaysWhenItNeedsItsNextFrame) {
    auto http = std::make_shared<FakeHttpService>();
    const NeedCase cases[] = {
        {"an empty stage", [](HeadlessDriver&, Held&) {}, Kind::Rest},
        {"a clip stopped on its frame",
         [](HeadlessDriver& d, Held&) { d.stage().addChild(fx::TimelineBuilder(10).stopAt(1).make()); }, Kind::Rest},
        {"a playing clip", [](HeadlessDriver& d, Held&) { d.stage().addChild(fx::TimelineBuilder(10).make()); },
         Kind::EveryFrame},
        {"a one-frame clip that plays", [](HeadlessDriver& d, Held&) { d.stage().addChild(fx::TimelineBuilder(1).make()); },
         Kind::Rest},
        {"an enter-frame listener on the stage",
         [](HeadlessDriver& d, Held& h) {
             auto s = fx::box(0, 0, 10, 10);
             d.stage().addChild(s);
             h.conns += s->addEventListener(events::ENTER_FRAME, [](Event&) {});
         },
         Kind::EveryFrame},
        {"an enter-frame listener off the stage",
         [](HeadlessDriver&, Held& h) {
             auto s = fx::box(0, 0, 10, 10);
             h.objects.push_back(s);
             h.conns += s->addEventListener(events::ENTER_FRAME, [](Event&) {});
         },
         Kind::Rest},
        {"a tween",
         [](HeadlessDriver&, Held& h) {
             auto owner = std::make_shared<double>(0);
             h.objects.push_back(owner);
             TweenSpec spec;
             spec.get = [owner] { return *owner; };
             spec.set = [owner](double v) { *owner = v; };
             spec.to = 1;
             Runtime::current().tweens().to(owner, spec);
         },
         Kind::EveryFrame},
        {"a running timer",
         [](HeadlessDriver&, Held& h) {
             h.timer = std::make_unique<Timer>(250, 1);
             h.timer->start();
         },
         Kind::AtTime},
        {"a pointer notice waiting", [](HeadlessDriver& d, Held&) { d.stage().postPointer(PointerAction::Move, 5, 5); },
         Kind::EveryFrame, false},
        {"a change not yet drawn",
         [](HeadlessDriver& d, Held&) {
             auto s = fx::box(0, 0, 10, 10);
             d.stage().addChild(s);
             d.frame();
             s->setX(20);  // between frames, as a keepGoing of a window's loop may do
         },
         Kind::EveryFrame, false},
        {"a frame source with work", [](HeadlessDriver& d, Held&) { d.stage().addFrameSource([] {}, [] { return true; }); },
         Kind::EveryFrame},
        {"a frame source without work",
         [](HeadlessDriver& d, Held&) { d.stage().addFrameSource([] {}, [] { return false; }); }, Kind::Rest},
        {"a frame source that cannot tell", [](HeadlessDriver& d, Held&) { d.stage().addFrameSource([] {}); },
         Kind::EveryFrame},
        {"a removed frame source with work",
         [](HeadlessDriver& d, Held&) { d.stage().removeFrameSource(d.stage().addFrameSource([] {}, [] { return true; })); },
         Kind::Rest},
        {"a request in flight",
         [&](HeadlessDriver& d, Held&) {
             http->respond("http://config.test/a", 200, "<a/>", 3);
             d.stage().addFrameSource([&] { http->poll(); }, [&] { return http->needsPolling(); });
             http->get("http://config.test/a", nullptr, nullptr);
         },
         Kind::EveryFrame},
    };
    for (const NeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessDriver d;
        CountingRenderer r;
        d.stage().setRenderer(&r);
        d.frame();  // the first picture is drawn
        Held held;
        c.setUp(d, held);
        if (c.frameBetween) d.frame();
        Stage::FrameNeed need = d.stage().frameNeed();
        EXPECT_EQ(need.kind, c.kind);
        if (c.kind == Kind::AtTime) {
            EXPECT_DOUBLE_EQ(need.atMs, held.timer->dueAt());
        }
        d.stage().removeChildren();
        d.stage().setRenderer(nullptr);
    }
}

// A stage that moves now and then: a timer starts a clip that plays to its stop and starts a
// tween there, which asks the network when it ends; the answer moves the clip again. Left to
// itself in between.
struct Moving {
    HeadlessDriver d;
    FakeHttpService http;
    std::shared_ptr<MovieClip> clip = fx::TimelineBuilder(12).stopAt(1).stopAt(8).event(8, "STOPPED").make();
    std::shared_ptr<double> faded = std::make_shared<double>(0);
    Timer timer{900, 1};
    Connections conns;
    std::vector<std::string> log;

    Moving() {
        http.respond("http://config.test/done", 200, "ok", 2);
        d.stage().addFrameSource([this] { http.poll(); }, [this] { return http.needsPolling(); });
        d.stage().addChild(clip);
        conns += timer.addEventListener(events::TIMER, [this](Event&) {
            note("timer");
            clip->play();
        });
        conns += clip->addEventListener("STOPPED", [this](Event&) {
            note("stopped");
            TweenSpec fade;
            fade.get = [f = faded] { return *f; };
            fade.set = [f = faded](double v) { *f = v; };
            fade.to = 1;
            fade.seconds = 0.5;
            fade.onComplete = [this] {
                note("faded");
                http.get("http://config.test/done", [this](const HttpResponse&) {
                    note("answered");
                    clip->gotoAndStop(12);
                }, nullptr);
            };
            Runtime::current().tweens().to(faded, fade);
        });
        d.frame();
        timer.start();
    }
    ~Moving() { d.stage().removeChildren(); }
    void note(const std::string& what) { log.push_back(what + "@" + std::to_string(getTimer())); }
};

// What a minute of it leaves: the log, the tree, the clock and the frames that ran.
struct Outcome {
    std::vector<std::string> log;
    std::string tree;
    double now = 0, faded = 0;
    uint64_t frames = 0;
    Kind after = Kind::EveryFrame;
};

Outcome aMinuteOf(bool skipping) {
    Moving m;  // one at a time: the runtime of the last driver made is the current one
    if (skipping) m.d.advanceMsSkippingRest(60000);
    else m.d.advanceMs(60000);
    return {m.log, m.d.describe(), m.d.nowMs(), *m.faded, m.d.stage().framesRun(), m.d.stage().frameNeed().kind};
}

TEST(Rest, LeavingOutTheFramesOfARestChangesNothing) {
    Outcome everyFrame = aMinuteOf(false), skipping = aMinuteOf(true);
    EXPECT_EQ(everyFrame.log, (std::vector<std::string>{"timer@958", "stopped@1208", "faded@1708", "answered@1833"}));
    EXPECT_EQ(skipping.log, everyFrame.log);
    EXPECT_EQ(skipping.tree, everyFrame.tree);
    EXPECT_EQ(skipping.faded, 1.0);
    EXPECT_EQ(skipping.now, everyFrame.now);
    EXPECT_EQ(skipping.after, Kind::Rest);
    // The timer's frame, the clip's seven, the tween's twelve and the request's polls: a few
    // dozen of the minute's 1440.
    EXPECT_EQ(everyFrame.frames, 1442u);  // the first frame and a minute of them
    EXPECT_LT(skipping.frames, 40u);
}

}  // namespace
