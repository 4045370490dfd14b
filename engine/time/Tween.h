#pragma once
// Value animation: moves a number towards a target over a time with a named easing,
// stepping once per frame on the runtime clock.
//
// A tween belongs to an owner (held weakly): when the owner is gone the tween is dropped
// without another step. killTweensOf stops every tween of an owner.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Easing by name: "linear", "quadIn", "quadOut", "quadInOut", "cubicOut", "sineInOut",
// "strongOut", "backOut". Unknown names fall back to "linear".
double ease(std::string_view name, double t);

struct TweenSpec {
    std::function<double()> get;        // reads the field
    std::function<void(double)> set;    // writes the field
    double to = 0;                      // the target value
    double seconds = 1;                 // duration; 0 sets the target at the next step
    std::string easing = "linear";
    std::function<void()> onUpdate;     // after every step
    std::function<void()> onComplete;   // after the last step
};

class Tweens {
public:
    explicit Tweens(std::function<double()> nowMs) : now_(std::move(nowMs)) {}

    // Starts a tween from the field's current value. Answers an id usable with kill().
    uint64_t to(std::weak_ptr<void> owner, TweenSpec spec);
    void kill(uint64_t id);
    void killTweensOf(const void* owner);
    bool isTweening(const void* owner) const;
    bool empty() const;

    // One step of every tween; called once per frame by the stage.
    void step();

private:
    struct Item {
        uint64_t id;
        std::weak_ptr<void> owner;
        const void* ownerKey;
        TweenSpec spec;
        double from;
        double startMs;
        bool alive = true;
    };
    std::function<double()> now_;
    std::vector<std::shared_ptr<Item>> items_;
    uint64_t nextId_ = 1;
};

}  // namespace eng
