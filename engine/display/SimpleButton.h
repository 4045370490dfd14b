#pragma once
// A button with up, over, down and hit states. The hit state (else the up state) decides where
// it takes taps; it shows over while the pointer is on it and down while pressed on it.
#include "engine/display/DisplayObject.h"

namespace eng {

class SimpleButton : public DisplayObject {
public:
    enum class State { Up, Over, Down };
    SimpleButton();
    DisplayKind kind() const override { return DisplayKind::Button; }
    bool interactive() const override { return true; }

    void setUpState(DisplayObjectPtr s) { up_ = std::move(s), invalidate(); }
    void setOverState(DisplayObjectPtr s) { over_ = std::move(s), invalidate(); }
    void setDownState(DisplayObjectPtr s) { down_ = std::move(s), invalidate(); }
    void setHitTestState(DisplayObjectPtr s) { hit_ = std::move(s); }
    const DisplayObjectPtr& upState() const { return up_; }
    const DisplayObjectPtr& overState() const { return over_; }
    const DisplayObjectPtr& downState() const { return down_; }
    const DisplayObjectPtr& hitTestState() const { return hit_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    State state() const { return state_; }
    // The state object drawn now (falls back to the up state).
    DisplayObject* shownState() const;

    Rect contentBounds() const override;
    bool hitsContent(Point local) const override;

private:
    void setState(State s);
    DisplayObjectPtr up_, over_, down_, hit_;
    State state_ = State::Up;
    bool enabled_ = true;
    bool pointerOver_ = false;
    Connections conns_;
};

}  // namespace eng
