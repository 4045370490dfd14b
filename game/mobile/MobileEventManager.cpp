#include "game/mobile/MobileEventManager.h"

#include "engine/display/Stage.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"
#include "game/ConfirmPanel.h"
#include "game/utils/Effects.h"
#include "game/Main.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TextContentManager.h"
#include "game/navigation/Navigation.h"
#include "game/utils/SoundManager.h"

namespace game {

MobileEventManager::~MobileEventManager() {
    appConns_.clear();
    panelConn_.disconnect();
    fadeWatch_.disconnect();
    // A question still open stays where it is, but its answer reaches nobody any more.
}

void MobileEventManager::init(Main* root) {
    viewStage_ = root;
    rootKeep_ = root ? root->weak_from_this() : std::weak_ptr<eng::DisplayObject>{};
    stage_ = root ? root->stage() : nullptr;
    auto app = eng::services().app;
    // Only an installed program has an application to leave; a browser page has not.
    if (!app || app->playerType() != "Desktop" || !app->canQuit()) {
        eng::trace("lifecycle", "no application interface: no background fades, Back or exit");
        return;
    }
    application_ = app;
    if (!stage_) return;
    appConns_ += stage_->addEventListener(eng::events::DEACTIVATE, [this](eng::Event&) { deactivated(); });
    appConns_ += stage_->addEventListener(eng::events::ACTIVATE, [this](eng::Event&) { activated(); });
    appConns_ += stage_->addEventListener(eng::events::KEY_DOWN, [this](eng::Event& e) {
        auto* key = dynamic_cast<eng::KeyEvent*>(&e);
        if (!key || (key->key != eng::Key::Back && key->key != eng::Key::Home)) return;
        // Neither key leaves the game by itself; with the question open they change nothing.
        e.preventDefault();
        if (!confirmPanel_) readyExitApp();
    });
    appConns_ += stage_->addEventListener(eng::events::CLOSING, [this](eng::Event& e) {
        e.preventDefault();
        if (!confirmPanel_) readyExitApp();
    });
}

// ---- background ----

void MobileEventManager::deactivated() {
    if (background_) return;
    background_ = true;
    SoundManager::getInstance().fade("application", -1, 0);
    // The fade steps with the frames: the loop slows down once the game is silent.
    if (!slowed_ && stage_)
        fadeWatch_ = stage_->addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { slowDownWhenSilent(); });
}

void MobileEventManager::slowDownWhenSilent() {
    auto item = SoundManager::getInstance().getSoundById("application");
    if (item && item->getOwnST() > 0 && eng::Runtime::current().tweens().isTweening(item.get())) return;
    fadeWatch_.disconnect();
    if (!background_ || !stage_ || slowed_) return;
    foregroundRate_ = stage_->frameRate();
    slowed_ = true;
    stage_->setFrameRate(kBackgroundFrameRate);
    eng::trace("lifecycle", "in the background: ", stage_->frameRate(), " frames a second");
}

void MobileEventManager::activated() {
    if (!background_) return;
    background_ = false;
    fadeWatch_.disconnect();
    if (slowed_ && stage_) stage_->setFrameRate(foregroundRate_);
    slowed_ = false;
    SoundManager::getInstance().fade("application", -1, 1);
}

// ---- the exit question ----

void MobileEventManager::readyExitApp() {
    if (!application_ || confirmPanel_) return;
    auto root = rootKeep_.lock();
    if (!root || !root->parent()) return;
    auto panel = std::make_shared<ConfirmPanel>();
    panel->setName("exitPanel");
    panel->create(TextContentManager::getInstance().getDiaSubtitle("confirm_exit"),
                  [](const ConfirmPanel::Args&) {
                      if (exists()) getInstance().exitApp();
                  });
    playEffect("question");
    confirmPanel_ = panel;
    panelConn_ = panel->addEventListener(FadeSprite::CLOSE, [this](eng::Event&) { panelClosed(); });
    root->parent()->addChild(panel);  // above every layer of the game
    // The overlay rests under the question. Under one of the item manager's own questions it
    // rests already, and stays so when this one is answered.
    restedNavigation_.reset();
    auto& items = ItemManager::getInstance();
    if (Navigation* nav = items.navigation(); nav && !nav->isIdle()) {
        restedNavigation_ = nav->weak_from_this();
        items.idleNavigation(true);
    }
}

void MobileEventManager::panelClosed() {
    panelConn_.disconnect();
    auto rested = restedNavigation_.lock();
    restedNavigation_.reset();
    auto& items = ItemManager::getInstance();
    if (rested && items.navigation() == rested.get()) items.idleNavigation(false);
    confirmPanel_.reset();  // the next Back asks again
}

void MobileEventManager::exitApp() {
    if (!application_) return;
    eng::trace("lifecycle", "quitting");
    application_->quit();
}

}  // namespace game
