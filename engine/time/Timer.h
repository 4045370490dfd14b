#pragma once
// One-shot and repeating timers that fire on the frame thread.
//
// A timer with repeatCount n fires "timer" n times, delay milliseconds apart, then
// "timerComplete" and stops; repeatCount 0 repeats until stopped. Changing the delay of a
// running timer restarts its current interval. Timers belong to the runtime that was current
// when they were made; destroying a timer unregisters it.
#include "engine/events/EventDispatcher.h"

namespace eng {

class Runtime;

class Timer : public EventDispatcher {
public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    void reset();  // stops and sets currentCount back to 0

    double delay() const { return delay_; }
    void setDelay(double ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n; }
    int currentCount() const { return count_; }
    bool running() const { return running_; }
    double dueAt() const { return due_; }

private:
    friend class Runtime;
    void fire();

    Runtime* runtime() const { return *runtime_; }
    std::shared_ptr<Runtime*> runtime_;  // empty once the runtime is gone
    double delay_;
    int repeatCount_;
    int count_ = 0;
    bool running_ = false;
    double due_ = 0;
    uint64_t order_ = 0;
};

}  // namespace eng
