/*
 * Runs the fade from the stage events: being added starts a per-frame step, and its end enables
 * input and calls activate(). Overrides of onAdd() and onRemove() need to call the base.
 */
#include "game/FadeSprite.h"

#include <cmath>

namespace game {

FadeSprite::FadeSprite() {
    addConn_ = addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
        if (e.target == this) onAdd();
    });
    removeConn_ = addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        if (e.target == this) onRemove();
    });
}

void FadeSprite::onAdd() {
    setAlpha(0);
    setMouseEnabled(false);
    setMouseChildren(false);
    stepConn_ = addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { showHandler(); });
}

void FadeSprite::showHandler() {
    // Closes a third of the gap each frame, 0 to 0.333 to 0.556, so the twelfth step comes within
    // 0.01 and snaps to 1.
    setAlpha(alpha() + (1 - alpha()) / 3);
    if (std::abs(alpha() - 1) < 0.01) {
        setAlpha(1);
        stepConn_.disconnect();
        setMouseEnabled(true);
        setMouseChildren(true);
        activate();
    }
}

void FadeSprite::onRemove() {
    stepConn_.disconnect();
    deactivate();
}

}  // namespace game
