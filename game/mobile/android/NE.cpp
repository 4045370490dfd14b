/*
 * Turns the stage's deactivation and activation into a paused and a resumed game. Each change sets
 * the global volume and the gamePaused flag, alters the frame rate and broadcasts an event. init
 * must run first, because it connects the handlers and records the rate that the return restores.
 */
#include "game/mobile/android/NE.h"

#include <stdexcept>

#include "engine/display/Stage.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#include "game/constants/Game.h"
#include "game/event/EventBroadcaster.h"
#include "game/event/GlobalEvent.h"

namespace game {

NE::NE() {
    if (exists()) throw std::logic_error("NE ins exists already");
}

eng::Stage* NE::stage() const { return Game::MainApp ? Game::MainApp->stage() : nullptr; }

void NE::init() {
    if (initialised_) return;
    // Set before the stage is looked up, so a first call without a stage connects only QUIT and
    // later calls add nothing.
    initialised_ = true;
    if (eng::Stage* s = stage()) {
        // Read once here, not on each deactivation, so repeated deactivations can't replace it
        // with the background rate.
        restoreRate_ = s->frameRate();
        connections_ += s->addEventListener(eng::events::DEACTIVATE, [this](eng::Event&) { enterBackground(); });
        connections_ += s->addEventListener(eng::events::ACTIVATE, [this](eng::Event&) { enterForeground(); });
        connections_ += s->addEventListener(eng::events::KEY_DOWN, [](eng::Event& e) {
            auto* key = dynamic_cast<eng::KeyEvent*>(&e);
            if (!key) return;
            // Home leaves the game in front; the background comes with the deactivation.
            if (key->key == eng::Key::Back) eng::trace("adverts", "BACKSPACE or BACK is pressed");
        });
    }
    connections_ += EventBroadcaster::getIns().addEventListener(GlobalEvent::QUIT,
                                                                [](eng::Event&) { eng::services().app->quit(); });
}

void NE::enterBackground() {
    eng::services().audio->setGlobalVolume(0);
    // Set before the dispatch, so GAME_PAUSED listeners already read true.
    gamePaused = true;
    GlobalEvent e(GlobalEvent::GAME_PAUSED);
    EventBroadcaster::getIns().dispatchEvent(e);
    if (eng::Stage* s = stage()) {
        s->setFrameRate(kBackgroundFrameRate);
        eng::trace("adverts", "frame rate in the background: ", s->frameRate());
    }
}

void NE::enterForeground() {
    eng::services().audio->setGlobalVolume(1);
    gamePaused = false;
    // Restored before GAME_RESUME goes out, so its listeners find the normal rate.
    if (eng::Stage* s = stage()) s->setFrameRate(restoreRate_);
    GlobalEvent e(GlobalEvent::GAME_RESUME);
    EventBroadcaster::getIns().dispatchEvent(e);
}

}  // namespace game
