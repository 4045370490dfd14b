// The window's frame loop: it sleeps in SDL_WaitEvent until FramePacer says a frame is due, an
// event comes, or another thread wakes it.
#include "engine/backends/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/display/FramePacer.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"

namespace eng {

namespace {

// Frame intervals above this count as "far away": notices are then handled between frames.
constexpr double kSlowFrameMs = 100;
// How often frame sources with work are polled while frames are far away.
constexpr double kNoticePollMs = 30;
// The longest single wait for a time (a frame of the background rate can be years away).
constexpr double kLongestWaitMs = 3600 * 1000;

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Waking the frame loop from another thread (wakeFrameLoop): an SDL event of the loop's own,
// which ends SDL_WaitEvent; SDL_PushEvent may be called from any thread. One at a time waits in
// the queue: a wake while one is there is the same wake.
std::atomic<Uint32> g_wakeEvent{0};
std::atomic<bool> g_wakeQueued{false};

void pushWake() {
    Uint32 type = g_wakeEvent.load();
    if (type == 0 || g_wakeQueued.exchange(true)) return;
    SDL_Event ev{};
    ev.type = type;
    if (SDL_PushEvent(&ev) != 1) g_wakeQueued.store(false);
}

// Installs the wake for the life of a run of the loop.
struct LoopWaker {
    LoopWaker() {
        if (g_wakeEvent.load() == 0) {
            Uint32 type = SDL_RegisterEvents(1);
            if (type != Uint32(-1)) g_wakeEvent.store(type);
        }
        g_wakeQueued.store(false);
        setFrameLoopWaker(&pushWake);
    }
    ~LoopWaker() { setFrameLoopWaker(nullptr); }
};

}  // namespace

bool SdlWindow::takeWake(const SDL_Event& ev) {
    // A wake carries nothing: what woke the loop left its mark where the stage looks (a frame
    // source with work, say). The next wake is a new one.
    if (ev.type != g_wakeEvent.load() || ev.type == 0) return false;
    g_wakeQueued.store(false);
    return true;
}

void SdlWindow::run(Stage& stage, std::function<bool()> keepGoing, double askEveryMs) {
    if (!window_) {
        trace("window", "the frame loop needs an open window");
        return;
    }
    stage.setRenderer(this);
    lastStage_ = stage.weak_from_this();
    stage.markDirty();  // the first frame draws
    LoopWaker waker;    // threads wake the loop with an SDL event while it runs
    while (!quit_ && (!keepGoing || keepGoing())) {
        pumpEvents(stage);
        if (quit_) break;
        Runtime& rt = Runtime::current();
        const double interval = stage.frameIntervalMs();
        const bool slow = interval > kSlowFrameMs;
        if (slow && stage.hasPendingNotices()) {
            stage.processNotices();  // input does not wait for a frame that is far away
            continue;
        }
        // Input that arrives during a rest is a notice, which needs the next frame: it runs at once.
        const double clock = rt.nowMs();  // read before the wall: the timer's frame is never early
        const double now = wallMs();
        const FramePacer::Step step = pacer_.next(stage.frameNeed(), clock, now, interval);
        if (step.kind == FramePacer::Step::Kind::RunFrame) {
            stage.frame();
            stage.drawIfChanged();
            pacer_.frameRanAt(now, stage.frameIntervalMs());  // the frame may have changed the rate
            continue;
        }
        constexpr double kNever = std::numeric_limits<double>::infinity();
        double wakeAt = step.kind == FramePacer::Step::Kind::SleepUntil ? step.wakeAtMs : kNever;
        if (slow) {
            // Frames are far apart: timers and frame sources with work are served between them.
            if (stage.sourcesNeedTicking()) wakeAt = std::min(wakeAt, now + kNoticePollMs);
            double timer = rt.msUntilNextTimer();
            if (timer >= 0) wakeAt = std::min(wakeAt, now + timer);
        }
        if (askEveryMs > 0) wakeAt = std::min(wakeAt, now + askEveryMs);
        SDL_Event ev;
        bool woken = wakeAt == kNever
                         ? SDL_WaitEvent(&ev) != 0
                         : SDL_WaitEventTimeout(&ev, int(std::ceil(std::clamp(wakeAt - now, 0.0, kLongestWaitMs)))) != 0;
        if (woken) handle(ev, stage);
        if (slow) {
            pumpEvents(stage);
            stage.processNotices();
        }
    }
    flushMove(stage);
    if (stage.renderer() == this) stage.setRenderer(nullptr);
}

}  // namespace eng
