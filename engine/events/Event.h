#pragma once
// Events of the runtime: a type text, a target, bubbling, and an optional payload.
#include <any>
#include <string>

namespace eng {

class EventDispatcher;

// Event type texts used by the runtime itself.
namespace events {
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* CLICK = "click";
inline constexpr const char* MOUSE_OVER = "mouseOver";  // bubbles
inline constexpr const char* MOUSE_OUT = "mouseOut";    // bubbles
inline constexpr const char* ROLL_OVER = "rollOver";    // each object the pointer enters, no bubbling
inline constexpr const char* ROLL_OUT = "rollOut";      // each object the pointer leaves, no bubbling
inline constexpr const char* MOUSE_WHEEL = "mouseWheel";  // a WheelEvent, bubbles
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";  // only for keys that are held (Tab)
inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
// The window is asked to close: a listener that prevents the default keeps it open.
inline constexpr const char* CLOSING = "closing";
inline constexpr const char* TIMER = "timer";
inline constexpr const char* TIMER_COMPLETE = "timerComplete";
// A clip's timeline asks for a sound on a frame; bubbles, its payload the sound's name (std::string).
inline constexpr const char* SOUND_CUE = "soundCue";
}  // namespace events

class Event {
public:
    explicit Event(std::string type, bool bubbles = false, std::any param = {})
        : type(std::move(type)), bubbles(bubbles), param(std::move(param)) {}
    virtual ~Event() = default;

    std::string type;
    bool bubbles = false;
    std::any param;  // the payload; empty when none was given

    EventDispatcher* target = nullptr;         // where the event was sent
    EventDispatcher* currentTarget = nullptr;  // whose listeners run now

    void stopPropagation() { propagationStopped_ = true; }
    void stopImmediatePropagation() { propagationStopped_ = immediateStopped_ = true; }
    void preventDefault() { defaultPrevented_ = true; }
    bool propagationStopped() const { return propagationStopped_; }
    bool immediateStopped() const { return immediateStopped_; }
    bool defaultPrevented() const { return defaultPrevented_; }

    // Payload as T, or fallback when absent or of another type.
    template <typename T>
    T paramAs(T fallback = T{}) const {
        if (auto p = std::any_cast<T>(&param)) return *p;
        return fallback;
    }

private:
    bool propagationStopped_ = false;
    bool immediateStopped_ = false;
    bool defaultPrevented_ = false;
};

class PointerEvent : public Event {
public:
    PointerEvent(std::string type, double stageX, double stageY, bool bubbles = true)
        : Event(std::move(type), bubbles), stageX(stageX), stageY(stageY) {}
    double stageX, stageY;
    double localX = 0, localY = 0;  // in the coordinate space of currentTarget
};

// The mouse wheel turned over the object under the pointer. steps counts notches (a touchpad
// gives fractions): positive scrolls on, towards what lies further down or to the right.
class WheelEvent : public PointerEvent {
public:
    WheelEvent(double stageX, double stageY, double steps)
        : PointerEvent(events::MOUSE_WHEEL, stageX, stageY, true), steps(steps) {}
    double steps;
};

// Tab is the one key that is held: it comes down and up; the others are presses.
enum class Key { Back, Home, Menu, Search, Tab, Other };

class KeyEvent : public Event {
public:
    KeyEvent(std::string type, Key key) : Event(std::move(type), false), key(key) {}
    Key key;
};

}  // namespace eng
