#include "game/managers/SceneManager.h"

#include "engine/services/Trace.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/PlayableScene.h"

namespace game {

namespace {
std::unique_ptr<SceneManager>& instance() {
    static std::unique_ptr<SceneManager> p;
    return p;
}
}  // namespace

SceneManager& SceneManager::getInstance() {
    if (!instance()) instance() = std::make_unique<SceneManager>();
    return *instance();
}

void SceneManager::reset() { instance().reset(); }

std::optional<std::string> SceneManager::currentSceneId() const {
    if (!inScene_) return std::nullopt;
    return inScene_->id();
}

bool SceneManager::switchDirect(ScenePtr inScene, const std::string& outId, const std::string& inId) {
    return switchScene(inScene_, std::move(inScene), outId, inId);
}

bool SceneManager::switchScene(ScenePtr outScene, ScenePtr inScene, const std::string& outId,
                               const std::string& inId) {
    if (!inScene) return false;
    if (switching()) {
        eng::trace("scenes", "refused a switch to ", inScene->id(), ": the switch to ",
                   inScene_ ? inScene_->id() : std::string("?"), " is still running");
        // The refused scene's constructor recorded its entry argument; the running one's stands.
        if (inScene_) GameStatus::getInstance().set("currentSceneRoomId", inScene_->roomId());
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

    // Rooms keep the item bar, locked until their intro ends; other screens go without it.
    if (dynamic_cast<PlayableScene*>(inScene_.get())) ItemManager::getInstance().lock();
    else ItemManager::getInstance().remove();

    auto& status = GameStatus::getInstance();
    status.set("currentSceneId", inScene_->qualifiedName());
    status.set("currentSceneInId", inId_);
    TextContentManager::getInstance().updatePlaneSubtitle();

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
    outConn_ = outScene_->addEventListener(VelmontEvent::SCENE_OUT, [this](eng::Event&) { outroDone(); });
    outScene_->playOutro(outId_);
    return true;
}

void SceneManager::outroDone() {
    outConn_.disconnect();
    ScenePtr out = std::move(outScene_);
    outScene_.reset();
    if (!out) return;
    out->setVisible(false);
    parentStage_ = out->parent();
    if (!parentStage_) {
        eng::trace("scenes", out->id(), " left the stage during its outro");
        phase_ = Phase::Idle;
        return;
    }
    parentKeep_ = parentStage_->weak_from_this();
    parentStage_->removeChild(out.get());
    if (out->id() == "LoadScene" || out->id() == "IntroductionMovie") {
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
    if (dynamic_cast<PlayableScene*>(inScene_.get())) ItemManager::getInstance().create();
}

void SceneManager::hideArrows() {
    if (inScene_) inScene_->hideArrows();
}

void SceneManager::showArrows() {
    if (inScene_) inScene_->showArrows();
}

}  // namespace game
