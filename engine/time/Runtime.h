#pragma once
// The runtime context of one running game: its clock, its timers, the frame counter and
// the phase of the frame in progress, and its random numbers.
//
// There is one current runtime per thread. The desktop program uses a wall clock; tests and
// tools install a runtime with a virtual clock (RuntimeScope), which moves only when the
// frame loop moves it, so that every run is deterministic.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace eng {

class Timer;
class Tweens;

// Where the frame loop is within a frame; clips use it to know whether a jump made now will
// be shown before the next advance.
enum class FramePhase { Idle, Notices, Advance, EnterFrame, Draw };

class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;  // milliseconds since the clock started
};

class VirtualClock : public Clock {
public:
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

private:
    double now_ = 0;
};

class SteadyClock : public Clock {
public:
    SteadyClock();
    double nowMs() const override;

private:
    int64_t startNs_;
};

class Runtime {
public:
    explicit Runtime(std::shared_ptr<Clock> clock = nullptr, uint32_t seed = 0);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();

    Clock& clock() { return *clock_; }
    double nowMs() const { return clock_->nowMs(); }

    // Frame bookkeeping, kept by the stage.
    uint64_t tick() const { return tick_; }
    FramePhase phase() const { return phase_; }
    void beginFrame() { ++tick_; }
    void setPhase(FramePhase p) { phase_ = p; }

    // Uniform random number in [0, 1).
    double random();
    void seed(uint32_t s) { rng_.seed(s); }

    // Fires every running timer whose time has come, in order of due time. Called by the stage.
    void fireDueTimers();
    bool hasRunningTimers() const;
    // Milliseconds until the next timer is due, or a negative number when none runs.
    double msUntilNextTimer() const;
    // When the next timer is due on this runtime's clock, or a negative number when none runs.
    double nextTimerDueMs() const;

    Tweens& tweens() { return *tweens_; }

    // A cell that points at this runtime while it lives and at nothing once it is gone; timers
    // hold it, so a timer that outlives its runtime (in a singleton, say) stays harmless.
    const std::shared_ptr<Runtime*>& handle() const { return handle_; }

private:
    friend class Timer;
    void addTimer(Timer* t);
    void removeTimer(Timer* t);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Runtime*> handle_;
    std::mt19937 rng_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
    std::vector<Timer*> timers_;
    uint64_t timerGeneration_ = 0;
    std::unique_ptr<Tweens> tweens_;
    uint64_t tick_ = 0;
    FramePhase phase_ = FramePhase::Idle;
    Runtime* previous_ = nullptr;
    friend class RuntimeScope;
};

// Makes a runtime current for the life of the scope.
class RuntimeScope {
public:
    explicit RuntimeScope(Runtime& rt);
    ~RuntimeScope();
    RuntimeScope(const RuntimeScope&) = delete;
    RuntimeScope& operator=(const RuntimeScope&) = delete;

private:
    Runtime* previous_;
};

// Waking a frame loop that sleeps while its stage rests (see Stage::frameNeed), from any
// thread: work that ends off the frame thread and needs a frame to be taken in (a sound that
// ended on the audio thread) calls wakeFrameLoop() after leaving its mark for the frame thread.
// The loop installs how it is woken while it runs (the window: an SDL event); with none
// installed, as in headless runs, whose frames are driven explicitly, waking does nothing.
using FrameLoopWaker = void (*)();
void setFrameLoopWaker(FrameLoopWaker waker);
void wakeFrameLoop();

// Milliseconds since the runtime started, as a whole number.
int getTimer();
// Uniform random number in [0, 1) from the current runtime.
double random();

}  // namespace eng
