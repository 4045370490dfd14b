#include "game/managers/SceneManager.h"

#include "engine/display/Stage.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#include "game/constants/Game.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/managers/LookAhead.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/TextContentManager.h"

namespace game {


std::optional<std::string> SceneManager::currentSceneId() const {
    if (!inScene_) return std::nullopt;
    return inScene_->id();
}

bool SceneManager::switchDirect(ScenePtr inScene, const std::string& outId, const std::string& inId) {
    ScenePtr out = inScene_;
    if ((!out || !out->stage()) && Game::MainApp && Game::MainApp->sceneStage()) {
        // Before the first switch the shown scene is the loader the root placed itself.
        auto* layer = Game::MainApp->sceneStage();
        for (size_t i = layer->numChildren(); i-- > 0;)
            if (auto s = std::dynamic_pointer_cast<Scene>(layer->getChildAt(i)->weak_from_this().lock())) {
                out = s;
                break;
            }
    }
    return switchScene(std::move(out), std::move(inScene), outId, inId);
}

bool SceneManager::switchScene(ScenePtr outScene, ScenePtr inScene, const std::string& outId,
                               const std::string& inId) {
    if (!inScene) return false;
    if (switching()) {
        eng::trace("scenes", "refused a switch to ", inScene->id(), ": the switch to ",
                   inScene_ ? inScene_->id() : std::string("?"), " is still running");
        // Nothing of the refused scene has touched the game: its effects wait for acceptance.
        return false;
    }
    inConn_.disconnect();  // an interrupted intro no longer reports to us
    if ((!outScene || !outScene->stage()) && inScene_ && inScene_->stage()) {
        // The named scene is not on the stage: the one that is shown leaves instead.
        eng::trace("scenes", "switch to ", inScene->id(), " names a scene that is not shown; ", inScene_->id(),
                   " leaves instead");
        outScene = inScene_;
    }

    outScene_ = std::move(outScene);
    inScene_ = std::move(inScene);
    outId_ = outId;
    inId_ = inId;
    phase_ = Phase::Outro;

    inScene_->accepted();  // the loader starts a fresh record here, before anything is recorded

    // Rooms keep the item bar, locked until their intro ends; other screens go without it.
    if (inScene_->keepsItemBar()) ItemManager::getInstance().lock();
    else ItemManager::getInstance().remove();

    auto& status = GameStatus::getInstance();
    status.set(Flags::currentSceneId, inScene_->qualifiedName());
    status.set(Flags::currentSceneInId, inId_);
    // The time spent in the room being left counts; then, once a game is under way, it is
    // saved as it stands, with the incoming scene already recorded as the one to continue in.
    if (outScene_ && outScene_->countsPlayTime()) SaveAndLoadManager::endRecordTime();
    if (status.isGameStated) SaveAndLoadManager::saveGame();
    TextContentManager::getInstance().updatePlaneSubtitle(SaveAndLoadManager::takeSaveNotice());

    if (!outScene_ || !outScene_->stage()) {
        // Nothing on the stage to leave: the incoming scene takes the place at once.
        eng::trace("scenes", "switch to ", inScene_->id(), " without an outgoing scene on the stage");
        outScene_.reset();
        if (parentStage_ && !parentKeep_.expired()) {
            showIncoming();
        } else {
            eng::trace("scenes", "no scene layer known yet; ", inScene_->id(), " is not shown");
            phase_ = Phase::Idle;
        }
        return true;
    }
    // The layer the outgoing scene stands on, should something else take it off during its
    // outro: the incoming scene still goes there.
    parentStage_ = outScene_->parent();
    parentKeep_ = parentStage_ ? parentStage_->weak_from_this() : std::weak_ptr<eng::DisplayObject>();
    auto* leaving = outScene_.get();
    outScene_->stage()->prepareToShow(*inScene_);  // its art is made while the outro plays
    outConn_ = outScene_->addEventListener(VelmontEvent::SCENE_OUT, [this](eng::Event&) { outroDone(); });
    outRemovedConn_ = outScene_->addEventListener(eng::events::REMOVED_FROM_STAGE, [this, leaving](eng::Event& e) {
        if (e.target != leaving) return;
        eng::trace("scenes", leaving->id(), " was taken off the stage during its outro; ", inScene_->id(),
                   " comes in all the same");
        outroDone();
    });
    outScene_->playOutro(outId_);
    return true;
}

void SceneManager::outroDone() {
    outConn_.disconnect();
    outRemovedConn_.disconnect();
    ScenePtr out = std::move(outScene_);
    outScene_.reset();
    if (!out) return;
    out->setVisible(false);
    if (auto* p = out->parent()) {
        parentStage_ = p;
        parentKeep_ = p->weak_from_this();
        p->removeChild(out.get());
    }
    if (!parentStage_ || parentKeep_.expired()) {
        eng::trace("scenes", out->id(), " left no scene layer behind; ", inScene_ ? inScene_->id() : "?",
                   " is not shown");
        phase_ = Phase::Idle;
        return;
    }
    if (!out->pausesAfterOutro()) {
        showIncoming();
        return;
    }
    phase_ = Phase::Pause;
    pause_ = std::make_unique<eng::Timer>(100, 1);
    pauseConn_ = pause_->addEventListener(eng::events::TIMER, [this](eng::Event&) {
        pauseConn_.disconnect();
        pause_->stop();
        showIncoming();
    });
    pause_->start();
}

void SceneManager::showIncoming() {
    if (!inScene_ || !parentStage_ || parentKeep_.expired()) {
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::Intro;
    parentStage_->addChild(inScene_);
    // Buttons hidden and SCENE_IN heard before the intro starts: an intro that ends at once (a
    // one-frame segment, or a missing label) still brings the buttons back.
    inScene_->hideArrows();
    inConn_ = inScene_->addEventListener(VelmontEvent::SCENE_IN, [this](eng::Event&) { introDone(); });
    inScene_->playIntro(inId_);
}

void SceneManager::introDone() {
    inConn_.disconnect();
    phase_ = Phase::Idle;
    if (!inScene_) return;
    inScene_->showArrows();
    if (inScene_->keepsItemBar()) ItemManager::getInstance().create();
    if (inScene_->countsPlayTime()) SaveAndLoadManager::startRecordTime();
    fetchAheadFrom(*inScene_);  // the screens one tap away get their art while this one rests
}

void SceneManager::hideArrows() {
    if (inScene_) inScene_->hideArrows();
}

void SceneManager::showArrows() {
    if (inScene_) inScene_->showArrows();
}

}  // namespace game
