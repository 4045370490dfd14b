/*
 * Each tween is a shared item holding its start value, start time and a weak link to its owner.
 * The kill calls only clear an item's alive flag, and step() alone erases items, after its loop,
 * so setters and callbacks may start or kill tweens while a step runs. Progress comes from the
 * clock, not from counting steps, so a late frame makes a larger move.
 */
#include "engine/time/Tween.h"

#include <algorithm>
#include <cmath>

namespace eng {

double ease(std::string_view name, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (name == "quadIn") return t * t;
    if (name == "quadOut") return t * (2 - t);
    if (name == "quadInOut") return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    if (name == "cubicOut") return 1 - std::pow(1 - t, 3);
    if (name == "strongOut") return 1 - std::pow(1 - t, 5);
    if (name == "sineInOut") return -(std::cos(M_PI * t) - 1) / 2;
    if (name == "backOut") {
        const double s = 1.70158;
        double u = t - 1;
        // Passes the target and comes back: t = 0.5 gives u = -0.5 and a result of about 1.088,
        // while t = 1 gives exactly 1.
        return u * u * ((s + 1) * u + s) + 1;
    }
    return t;
}

uint64_t Tweens::to(std::weak_ptr<void> owner, TweenSpec spec) {
    auto item = std::make_shared<Item>();
    item->id = nextId_++;
    // The raw address is only compared, never dereferenced. It is taken before the move below
    // empties owner.
    item->ownerKey = owner.lock().get();
    item->owner = std::move(owner);
    item->from = spec.get ? spec.get() : 0;
    item->spec = std::move(spec);
    item->startMs = now_();
    items_.push_back(item);
    return item->id;
}

void Tweens::kill(uint64_t id) {
    for (auto& it : items_)
        if (it->id == id) it->alive = false;
}

void Tweens::killTweensOf(const void* owner) {
    for (auto& it : items_)
        if (it->ownerKey == owner) it->alive = false;
}

// A dead owner's item stays listed until the next step, hence the expired() test.
bool Tweens::isTweening(const void* owner) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& it) { return it->alive && it->ownerKey == owner && !it->owner.expired(); });
}

bool Tweens::empty() const {
    return std::none_of(items_.begin(), items_.end(), [](const auto& it) { return it->alive && !it->owner.expired(); });
}

void Tweens::step() {
    if (items_.empty()) return;
    double now = now_();
    auto snapshot = items_;  // tweens started by a callback wait for the next step
    for (auto& it : snapshot) {
        if (!it->alive) continue;
        auto keep = it->owner.lock();
        if (!keep) {
            it->alive = false;
            continue;
        }
        double dur = it->spec.seconds * 1000.0;
        // A 0.5 s tween begun at 1000 ms has t = 0.5 at 1250 ms; with quadOut from 10 to 20 it
        // writes 17.5. A zero duration skips the division.
        double t = dur <= 0 ? 1.0 : (now - it->startMs) / dur;
        bool last = t >= 1.0;
        double v = last ? it->spec.to : it->from + (it->spec.to - it->from) * ease(it->spec.easing, t);
        if (it->spec.set) it->spec.set(v);
        if (!it->alive) continue;  // killed by its own setter
        if (it->spec.onUpdate) it->spec.onUpdate();
        if (last && it->alive) {
            // Cleared before onComplete runs, so isTweening() no longer counts this tween inside
            // the callback.
            it->alive = false;
            if (it->spec.onComplete) it->spec.onComplete();
        }
    }
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const auto& it) { return !it->alive; }),
                 items_.end());
}

}  // namespace eng
