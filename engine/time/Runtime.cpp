/*
 * Keeps the current runtime of each thread and fires its timers. Timers register themselves when
 * started and are held as plain pointers, so each must take itself out before it dies. A firing
 * pass works from a sorted snapshot and checks every entry again just before use, because
 * listeners can change the list meanwhile. The frame loop waker is the one piece of state here
 * shared between threads.
 */
#include "engine/time/Runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/time/Timer.h"
#include "engine/time/Tween.h"

namespace eng {

namespace {
// Null until a scope or the first call of current() on this thread sets it.
thread_local Runtime* g_current = nullptr;
std::atomic<FrameLoopWaker> g_waker{nullptr};
}

SteadyClock::SteadyClock()
    : startNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count()) {}

double SteadyClock::nowMs() const {
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    return double(ns - startNs_) / 1e6;
}

Runtime::Runtime(std::shared_ptr<Clock> clock, uint32_t seed)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()),
      handle_(std::make_shared<Runtime*>(this)),
      rng_(seed) {
    tweens_ = std::make_unique<Tweens>([this] { return nowMs(); });
}

// Timers share this cell and look through it before each use of the runtime, so clearing it cuts
// them all off at once.
Runtime::~Runtime() { *handle_ = nullptr; }

Runtime& Runtime::current() {
    if (!g_current) {
        static thread_local Runtime fallback;
        g_current = &fallback;
    }
    return *g_current;
}

double Runtime::random() { return uniform_(rng_); }

void Runtime::addTimer(Timer* t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
    // Renewed on every start, even for a timer already listed, so timers due at the same time fire
    // in the order they were last started.
    t->order_ = ++timerGeneration_;
}

void Runtime::removeTimer(Timer* t) {
    auto it = std::find(timers_.begin(), timers_.end(), t);
    // The slot is only cleared; the next fireDueTimers() sweeps it out, and until then the loops
    // over the list have to skip nulls.
    if (it != timers_.end()) *it = nullptr;
}

bool Runtime::hasRunningTimers() const {
    return std::any_of(timers_.begin(), timers_.end(), [](Timer* t) { return t && t->running(); });
}

double Runtime::msUntilNextTimer() const {
    double best = -1;
    for (Timer* t : timers_)
        if (t && t->running()) {
            // An overdue timer gives 0, since a negative result means that none runs.
            double d = std::max(0.0, t->dueAt() - nowMs());
            if (best < 0 || d < best) best = d;
        }
    return best;
}

double Runtime::nextTimerDueMs() const {
    bool any = false;
    double best = 0;
    for (Timer* t : timers_)
        if (t && t->running() && (!any || t->dueAt() < best)) best = t->dueAt(), any = true;
    // The clock starts at 0: a time before it (a negative delay) is due at once all the same.
    return any ? std::max(0.0, best) : -1;
}

void Runtime::fireDueTimers() {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
    // Read once, so the whole pass judges timers by the same moment even if listeners take time.
    double now = nowMs();
    struct Due {
        Timer* t;
        double due;
        uint64_t order;
    };
    std::vector<Due> due;
    // The small tolerance keeps rounding in the due time from putting a timer off to the next
    // pass.
    for (Timer* t : timers_)
        if (t->running() && t->dueAt() <= now + 1e-9) due.push_back({t, t->dueAt(), t->order_});
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& d : due) {
        // A listener may have stopped, restarted or destroyed a later timer of this pass.
        if (std::find(timers_.begin(), timers_.end(), d.t) == timers_.end()) continue;
        if (!d.t->running() || d.t->dueAt() > now + 1e-9) continue;
        // Each timer fires at most once per pass, however late it is, because the snapshot holds
        // it once.
        d.t->fire();
    }
}

// Scopes nest: each one restores what it found, so they must end in the reverse order of their
// making.
RuntimeScope::RuntimeScope(Runtime& rt) : previous_(g_current) { g_current = &rt; }
RuntimeScope::~RuntimeScope() { g_current = previous_; }

void setFrameLoopWaker(FrameLoopWaker waker) { g_waker.store(waker); }

void wakeFrameLoop() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it
    // in between.
    if (FrameLoopWaker w = g_waker.load()) w();
}

int getTimer() { return int(Runtime::current().nowMs()); }
double random() { return Runtime::current().random(); }

}  // namespace eng
