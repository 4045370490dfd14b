#include "engine/time/Timer.h"

#include "engine/time/Runtime.h"

namespace eng {

Timer::Timer(double delayMs, int repeatCount)
    : runtime_(&Runtime::current()), delay_(delayMs), repeatCount_(repeatCount) {}

Timer::~Timer() {
    if (runtime_) runtime_->removeTimer(this);
}

void Timer::start() {
    if (running_ || !runtime_) return;
    running_ = true;
    due_ = runtime_->nowMs() + delay_;
    runtime_->addTimer(this);
}

void Timer::stop() { running_ = false; }

void Timer::reset() {
    running_ = false;
    count_ = 0;
}

void Timer::setDelay(double ms) {
    delay_ = ms;
    if (running_ && runtime_) due_ = runtime_->nowMs() + delay_;
}

void Timer::fire() {
    ++count_;
    due_ = runtime_->nowMs() + delay_;
    bool complete = repeatCount_ > 0 && count_ >= repeatCount_;
    if (complete) running_ = false;
    // The listener may stop, restart or destroy this timer.
    Event tick(events::TIMER);
    tick.target = this;
    if (!invokeListeners(tick)) return;
    if (complete && !running_ && count_ >= repeatCount_) {
        Event done(events::TIMER_COMPLETE);
        done.target = this;
        invokeListeners(done);
    }
}

}  // namespace eng
