#pragma once
// The one place where the current screen is replaced: the outgoing scene plays its outro, is
// taken away, a short pause shows only the backdrop, and the incoming scene plays its intro.
//
// One switch runs at a time. A request that arrives while the outgoing scene is still leaving
// (its outro or the pause after it) is refused with a trace: the running switch always shows
// its scene, so the screen can never freeze. Once the incoming scene is on the stage, a new
// request is an ordinary switch away from it.
#include <memory>
#include <optional>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/time/Timer.h"
#include "game/Scene.h"

#include "game/utils/Singleton.h"

namespace game {

class SceneManager : public Singleton<SceneManager> {
public:

    // Answers false when the request was refused because a switch is still running.
    bool switchScene(ScenePtr outScene, ScenePtr inScene, const std::string& outId = {},
                     const std::string& inId = {});
    // The same, leaving the current scene.
    bool switchDirect(ScenePtr inScene, const std::string& outId = {}, const std::string& inId = {});
    void hideArrows();
    void showArrows();

    // The id of the scene being entered or shown; none before the first switch.
    std::optional<std::string> currentSceneId() const;
    const ScenePtr& inScene() const { return inScene_; }
    bool switching() const { return phase_ == Phase::Outro || phase_ == Phase::Pause; }
    // A switch is under way, the incoming scene's intro included.
    bool changing() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, Outro, Pause, Intro };
    void outroDone();
    void showIncoming();
    void introDone();

    ScenePtr outScene_, inScene_;
    std::string outId_, inId_;
    eng::DisplayObjectContainer* parentStage_ = nullptr;
    std::weak_ptr<eng::DisplayObject> parentKeep_;
    Phase phase_ = Phase::Idle;
    std::unique_ptr<eng::Timer> pause_;
    eng::ScopedConnection outConn_, outRemovedConn_, inConn_, pauseConn_;
};

}  // namespace game
