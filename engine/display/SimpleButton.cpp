/*
 * Switches a button between its up, over and down pictures as pointer events arrive, and works out
 * its bounds and hit area. Listeners set up in the constructor feed setState, which invalidates
 * only on a real change, and shownState picks the picture, falling back when one is absent.
 */
#include "engine/display/SimpleButton.h"

namespace eng {

SimpleButton::SimpleButton() {
    conns_ += addEventListener(events::ROLL_OVER, [this](Event&) {
        pointerOver_ = true;
        setState(State::Over);
    });
    conns_ += addEventListener(events::ROLL_OUT, [this](Event&) {
        pointerOver_ = false;
        setState(State::Up);
    });
    conns_ += addEventListener(events::MOUSE_DOWN, [this](Event&) { setState(State::Down); });
    conns_ += addEventListener(events::MOUSE_UP, [this](Event&) { setState(pointerOver_ ? State::Over : State::Up); });
}

void SimpleButton::setEnabled(bool v) {
    enabled_ = v;
    if (!v) setState(State::Up);
}

void SimpleButton::setState(State s) {
    // Listeners still run while the button is disabled, so pointerOver_ stays current, but any
    // state asked for becomes Up.
    if (!enabled_) s = State::Up;
    if (s == state_) return;
    state_ = s;
    invalidate();
}

DisplayObject* SimpleButton::shownState() const {
    DisplayObject* s = state_ == State::Over ? over_.get() : state_ == State::Down ? down_.get() : nullptr;
    // A missing down picture falls back to over, then to up.
    if (!s && state_ == State::Down) s = over_.get();
    return s ? s : up_.get();
}

Rect SimpleButton::contentBounds() const {
    Rect r;
    // Joins all the pictures, not just the shown one, so a state change does not alter the bounds.
    // The hit object counts only when they are all empty.
    for (auto* s : {up_.get(), over_.get(), down_.get()})
        if (s) r = r.united(s->localMatrix().mapRect(s->getBounds(s)));
    if (r.empty() && hit_) r = hit_->localMatrix().mapRect(hit_->getBounds(hit_.get()));
    return r;
}

bool SimpleButton::hitsContent(Point local) const {
    const DisplayObject* h = hit_ ? hit_.get() : up_.get();
    if (!h) return false;
    // The hit state counts even when it is not visible: it is never drawn.
    Point in = h->localMatrix().inverted().apply(local);
    return h->hitsContent(in);
}

}  // namespace eng
