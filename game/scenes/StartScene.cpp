/*
 * Runs the title menu. Its clips are wrapped in text links labelled from the text catalogue, and
 * each link's click leads to one action: a new game, the saved game, the walkthrough, a hint or
 * quitting. Input is off from the set-up until the intro ends, and the actions that change the
 * scene turn it off again before they ask for the switch. When continuing or opening the
 * walkthrough fails, input comes back so that the title can still be used.
 */
#include "game/scenes/StartScene.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/ServerManager.h"
#include "game/managers/TextContentManager.h"
#include "game/mobile/LumoAne.h"
#include "game/mobile/MobileEventManager.h"
#include "game/movies/house/FeatureMovie.h"
#include "game/utils/SoundManager.h"

namespace game {

StartScene::StartScene() : Scene() {
    initScene("StartScene", eng::ClipLibrary::shared().createClip("AssetStartScene"));
}

// Returns null when the clip is missing, so callers test each link before use. The wrapper is not
// on the display tree, so the scene's members are what keep it alive.
std::shared_ptr<TextLink> StartScene::wrap(const char* clipName, const char* id, const char* labelKey) {
    auto* clip = getClip(clipName);
    if (!clip) return nullptr;
    auto link = std::make_shared<TextLink>(id, std::static_pointer_cast<eng::MovieClip>(clip->shared_from_this()));
    link->setLabel(TextContentManager::getInstance().getLabel(labelKey));
    return link;
}

void StartScene::initButtons() {
    auto& status = GameStatus::getInstance();
    title_ = getClip("title");
    if (title_) {
        // The language code doubles as the frame label, so the title clip needs a frame named
        // after each language.
        title_->gotoAndStop(status.language);
        // The plate names the game as the catalogue does, as the window's title and the credits do.
        if (auto* name = title_->findAs<eng::TextField>(status.language == "en" ? "nameEn" : "nameCn"))
            name->setText(TextContentManager::getInstance().getLabel("game_title"));
    }

    newBtn_ = wrap("newbtn", "new", "new_game");
    continueBtn_ = wrap("continuebtn", "continue", "continue_game");
    scoreBtn_ = wrap("scorebtn", "score", "score");
    exitBtn_ = wrap("exitbtn", "exit", "exit_game");
    hintBtn_ = wrap("hintbtn", "hint", "game_hint");
    if (newBtn_) buttons_ += newBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { newGame(); });
    if (continueBtn_) {
        buttons_ += continueBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { continueGame(); });
        // Without an earlier game there is nothing to load, so the link stays in view but
        // disabled.
        if (SaveAndLoadManager::isFirstTime()) continueBtn_->disable();
        else continueBtn_->enable();
    }
    if (scoreBtn_) buttons_ += scoreBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { hint(); });
    if (hintBtn_)
        buttons_ += hintBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { hints_.tap(HintManager::savedFacts()); });
    // Where the platform has no way to quit an application (a browser, a phone that forbids
    // it) the exit link is not shown at all.
    if (exitBtn_ && (ServerManager::OS == "BROWSER" || ServerManager::OS == "IOS")) {
        // Hidden before the wrapper is dropped: the clip belongs to the scene's own clip and would
        // otherwise stay on screen. With the pointer null, the block below is skipped.
        exitBtn_->hide();
        exitBtn_.reset();
    }
    if (exitBtn_) {
        buttons_ += exitBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) { exitGame(); });
        if (MobileEventManager::getInstance().available()) exitBtn_->enable();
        else exitBtn_->disable();
    }
    // Frame 2 is for the "Desktop" player type, frame 1 for any other.
    if (auto* power = getClip("power")) power->gotoAndStop(eng::services().app->playerType() == "Desktop" ? 2 : 1);
    // A tap during the intro reaches no link; introFinished turns input on.
    setMouseChildren(false);
}

void StartScene::introFinished() {
    Scene::introFinished();  // input on for the scene and its links
    auto& sm = SoundManager::getInstance();
    sm.fade("start", -1, 0.5, FadeOptions{3.0, std::nullopt});
    sm.currentId = "start";
}

void StartScene::newGame() {
    LumoAne::getIns().showUnityAdVideo();  // never holds up the switch
    setMouseChildren(false);
    auto& registry = SceneRegistry::getInstance();
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    // The registry decides at run time, so the title works with or without a registered opening
    // letter.
    if (registry.has(kIntroduction)) {
        SceneManager::getInstance().switchScene(self, registry.create(kIntroduction));
    } else {
        // Without the opening letter the game begins where the letter leads, started as the
        // letter starts it: after the switch has been asked for.
        eng::trace("title", "no ", kIntroduction.qualified, " yet; a new game begins at House01");
        // The game counts as started only when the switch was accepted; after a refusal the flag
        // is left as it was.
        if (SceneManager::getInstance().switchScene(self, registry.create(kFirstRoom)))
            GameStatus::getInstance().isGameStated = true;
    }
    GameStatus::getInstance().set(Flags::gameStartTime, eng::getTimer());
}

void StartScene::continueGame() {
    // A click that still arrives from the disabled link is dropped here, before the video or any
    // flag is touched.
    if (continueBtn_ && !continueBtn_->enabled()) return;
    LumoAne::getIns().showUnityAdVideo();
    auto& status = GameStatus::getInstance();
    status.set(Flags::gameStartTime, eng::getTimer());
    // Set ahead of the load, so the failure path below has to take it back.
    status.isGameStated = true;
    setMouseChildren(false);
    auto next = SaveAndLoadManager::loadGame();
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    // The switch is asked for only when a save was loaded. The outro id is empty, and the intro id
    // comes from the save, so the player enters the room as recorded there.
    if (next && SceneManager::getInstance().switchScene(self, next->scene, "", next->inId)) return;
    // Nothing could be continued: what was unreadable has been set aside, and the title stays
    // usable for a new game.
    eng::trace("title", "no saved game could be continued; Continue Game is off");
    GameStatus::getInstance().isGameStated = false;
    giveBack();
}

void StartScene::hint() {
    LumoAne::getIns().showUnityRewardVideo();
    setMouseChildren(false);
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    // A refused switch leaves this title on screen, so input must come back. Continue Game keeps
    // its state, unlike in giveBack.
    if (!SceneManager::getInstance().switchScene(self, std::make_shared<FeatureMovie>())) setMouseChildren(true);
}

void StartScene::giveBack() {
    // Disabled before input returns, so the player cannot run into the same failed load again.
    if (continueBtn_) continueBtn_->disable();
    setMouseChildren(true);
}

void StartScene::exitGame() { MobileEventManager::getInstance().readyExitApp(); }

void StartScene::removedHandler() {
    // The connections hang on the links and capture this scene, so they are cut before the links
    // are released.
    buttons_.clear();
    newBtn_.reset();
    continueBtn_.reset();
    scoreBtn_.reset();
    exitBtn_.reset();
    hintBtn_.reset();
    // A plain pointer into the scene's clip, cleared so that title() cannot hand out a stale one
    // after removal.
    title_ = nullptr;
    Scene::removedHandler();
}

}  // namespace game
