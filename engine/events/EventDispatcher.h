#pragma once
// Listener registration and dispatch.
//
// Dispatch works on a snapshot of the listeners: a listener added while an event is being
// dispatched is not called for that event, and one removed during it is not called afterwards.
// The dispatcher may be destroyed by one of its own listeners; the loop notices and stops.
//
// addEventListener answers a Connection, which must not be dropped. Owners keep a ScopedConnection (or a Connections set)
// as a member, so that their listeners disconnect when they go: a listener of a destroyed
// object is never called.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/events/Event.h"

namespace eng {

using Listener = std::function<void(Event&)>;

namespace detail {
struct ListenerSlot {
    std::string type;
    Listener fn;
    bool connected = true;
    int calling = 0;  // nesting depth of calls into fn; fn is released only when 0
    void release() {
        connected = false;
        if (calling == 0) fn = nullptr;
    }
};
}  // namespace detail

class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::ListenerSlot> slot) : slot_(std::move(slot)) {}
    void disconnect();
    bool connected() const;

private:
    std::weak_ptr<detail::ListenerSlot> slot_;
};

// Disconnects when destroyed or reassigned.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection{})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::exchange(o.c_, Connection{});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.disconnect(); }
    void disconnect() { c_.disconnect(); }
    bool connected() const { return c_.connected(); }

private:
    Connection c_;
};

// A bag of connections that all disconnect together.
class Connections {
public:
    Connections& operator+=(Connection c) {
        items_.emplace_back(std::move(c));
        return *this;
    }
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<ScopedConnection> items_;
};

class EventDispatcher {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    Connection addEventListener(std::string_view type, Listener fn);
    // Disconnects every listener of that type (all types when empty).
    void removeEventListeners(std::string_view type = {});
    bool hasEventListener(std::string_view type) const;

    // Sends the event to this object's listeners (display objects add bubbling).
    // Answers false when a listener called preventDefault.
    virtual bool dispatchEvent(Event& e);
    bool dispatchEvent(Event&& e) { return dispatchEvent(static_cast<Event&>(e)); }
    bool dispatch(std::string_view type) { return dispatchEvent(Event(std::string(type))); }

protected:
    // Calls this object's listeners of e.type (no bubbling). Answers false if this object was
    // destroyed during the calls.
    bool invokeListeners(Event& e);
    // Hook for display objects that keep a registry of enter-frame listeners.
    virtual void listenerAdded(std::string_view /*type*/) {}

private:
    void compact();
    std::vector<std::shared_ptr<detail::ListenerSlot>> slots_;
    std::shared_ptr<bool> alive_;
    int dispatching_ = 0;
};

}  // namespace eng
