/*
 * Registers listeners in shared slots and calls the matching ones for an event. Connections refer
 * to their slot weakly, and compact() sweeps disconnected slots only while no dispatch is running.
 * Each dispatch works from its own snapshot, so listeners may add or remove others, or destroy the
 * dispatcher, while it runs.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

namespace eng {

void Connection::disconnect() {
    // The lock yields null once the slot is gone, and a second disconnect finds slot_ already
    // reset; both do nothing.
    if (auto s = slot_.lock()) s->release();
    slot_.reset();
}

bool Connection::connected() const {
    auto s = slot_.lock();
    return s && s->connected;
}

EventDispatcher::EventDispatcher() : alive_(std::make_shared<bool>(true)) {}

EventDispatcher::~EventDispatcher() {
    *alive_ = false;
    for (auto& s : slots_) s->release();
}

Connection EventDispatcher::addEventListener(std::string_view type, Listener fn) {
    if (dispatching_ == 0) compact();
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->type = std::string(type);
    slot->fn = std::move(fn);
    slots_.push_back(slot);
    listenerAdded(type);
    return Connection(slot);
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    // An empty type matches every slot and so removes all listeners.
    for (auto& s : slots_)
        if (type.empty() || s->type == type) s->release();
    if (dispatching_ == 0) compact();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const auto& s) { return s->connected && s->type == type; });
}

bool EventDispatcher::dispatchEvent(Event& e) {
    // A target set earlier is kept, so an event sent on through another dispatcher still names the
    // first one.
    if (!e.target) e.target = this;
    invokeListeners(e);
    return !e.defaultPrevented();
}

bool EventDispatcher::invokeListeners(Event& e) {
    // The snapshot: only listeners registered now, of this type.
    std::vector<std::shared_ptr<detail::ListenerSlot>> snapshot;
    for (auto& s : slots_)
        if (s->connected && s->type == e.type) snapshot.push_back(s);
    if (snapshot.empty()) return true;

    // This copy shares the flag the destructor clears, so it can still be read after the
    // dispatcher is gone.
    std::shared_ptr<bool> alive = alive_;
    e.currentTarget = this;
    ++dispatching_;
    for (auto& s : snapshot) {
        if (!s->connected) continue;  // removed by an earlier listener of this pass
        ++s->calling;
        Listener& fn = s->fn;
        fn(e);
        // calling counts nested calls of the same listener; the function of a disconnected slot is
        // dropped only when the outermost call has returned.
        if (--s->calling == 0 && !s->connected) s->fn = nullptr;
        // Leaves before touching dispatching_ or slots_, which no longer exist by then.
        if (!*alive) return false;  // a listener destroyed this dispatcher
        if (e.immediateStopped()) break;
    }
    if (--dispatching_ == 0) compact();
    return true;
}

void EventDispatcher::compact() {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->connected; }),
                 slots_.end());
}

}  // namespace eng
