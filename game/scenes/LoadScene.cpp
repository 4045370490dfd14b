/*
 * Offers the language choice and hands over to the title screen. On acceptance the game state, the
 * inventory and the record time are cleared before the base class and the tracking run. A tap on
 * either button then stores its language, refreshes the window title and asks the scene manager
 * for a StartScene.
 */
#include "game/scenes/LoadScene.h"

#include "engine/content/ClipLibrary.h"
#include "game/constants/Language.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/utils/WindowTitle.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/Inventory.h"
#include "game/managers/ServerManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/scenes/StartScene.h"

namespace game {

namespace {
constexpr const char* kClip = "AssetLoadScene";
}

LoadScene::LoadScene() : Scene() { initScene("LoadScene", eng::ClipLibrary::shared().createClip(kClip)); }

void LoadScene::prepare() { eng::ClipLibrary::shared().definition(kClip); }

void LoadScene::accepted() {
    GameStatus::reset();
    Inventory::getInstance().clear();
    SaveAndLoadManager::discardRecordTime();
    Scene::accepted();
    ServerManager::create()->tracking();
}

void LoadScene::initButtons() {
    cnBtn_ = getBtn("cnBtn");
    enBtn_ = getBtn("enBtn");
    if (cnBtn_)
        buttons_ += cnBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { languageChosen(Language::CN); });
    if (enBtn_)
        buttons_ += enBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { languageChosen(Language::EN); });
    setMouseChildren(false);
}

void LoadScene::introFinished() {
    Scene::introFinished();  // input to the buttons comes on
}

void LoadScene::languageChosen(const char* language) {
    // Input goes off first, so a second tap cannot ask for another switch while this one runs.
    setMouseChildren(false);
    // The language must be stored before the StartScene is made, because that scene picks its
    // title frame and name field from it.
    GameStatus::getInstance().language = language;
    WindowTitle::show();
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    SceneManager::getInstance().switchScene(self, std::make_shared<StartScene>());
}

void LoadScene::removedHandler() {
    // The handlers capture this scene, so they go before the button pointers are cleared.
    buttons_.clear();
    cnBtn_ = enBtn_ = nullptr;
    Scene::removedHandler();
}

}  // namespace game
