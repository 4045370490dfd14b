/*
 * Counts down on the clock of the runtime that was current at construction and tells listeners of
 * each tick and of completion. The runtime decides when to call fire(); starting a timer only sets
 * its due time and registers it.
 */
#include "engine/time/Timer.h"

#include "engine/time/Runtime.h"

namespace eng {

Timer::Timer(double delayMs, int repeatCount)
    : runtime_(Runtime::current().handle()), delay_(delayMs), repeatCount_(repeatCount) {}

Timer::~Timer() {
    if (Runtime* rt = runtime()) rt->removeTimer(this);
}

void Timer::start() {
    Runtime* rt = runtime();
    if (running_ || !rt) return;
    running_ = true;
    due_ = rt->nowMs() + delay_;
    rt->addTimer(this);
}

// The entry stays in the runtime's list, where a stopped timer is passed over; the count is kept
// too.
void Timer::stop() { running_ = false; }

void Timer::reset() {
    running_ = false;
    count_ = 0;
}

void Timer::setDelay(double ms) {
    delay_ = ms;
    if (Runtime* rt = runtime(); running_ && rt) due_ = rt->nowMs() + delay_;
}

void Timer::fire() {
    ++count_;
    // Measured from now, not from the old due time: with a delay of 100, a timer due at 100 but
    // fired at 130 is next due at 230.
    if (Runtime* rt = runtime()) due_ = rt->nowMs() + delay_;
    bool complete = repeatCount_ > 0 && count_ >= repeatCount_;
    // Cleared before the tick is sent, because start() ignores a running timer and a listener
    // could not restart it otherwise.
    if (complete) running_ = false;
    // The listener may stop, restart or destroy this timer.
    Event tick(events::TIMER);
    tick.target = this;
    // After a false result no member is touched again.
    if (!invokeListeners(tick)) return;
    // Tested afresh, so a listener that restarted or reset the timer during the tick suppresses
    // the completion event.
    if (complete && !running_ && count_ >= repeatCount_) {
        Event done(events::TIMER_COMPLETE);
        done.target = this;
        invokeListeners(done);
    }
}

}  // namespace eng
