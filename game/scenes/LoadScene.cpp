#include "game/scenes/LoadScene.h"

#include "engine/content/ClipLibrary.h"
#include "game/constants/Language.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"

namespace game {

LoadScene::LoadScene() : Scene() {
    initScene("LoadScene", eng::ClipLibrary::shared().createClip("AssetLoadScene"));
    // Every way back here starts from a fresh record.
    GameStatus::reset();
    ItemManager::getInstance().clear();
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
    setMouseChildren(false);
    GameStatus::getInstance().language = language;
}

void LoadScene::removedHandler() {
    buttons_.clear();
    cnBtn_ = enBtn_ = nullptr;
    Scene::removedHandler();
}

}  // namespace game
