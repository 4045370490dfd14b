#pragma once
// Android's background handling: in the background the game is silent and its frame loop all
// but stops; back in front both come back. It also quits the application on the
// broadcaster's "QUIT". Started once, by LumoAne, on Android builds only.
#include "engine/events/EventDispatcher.h"
#include "game/utils/Singleton.h"

namespace eng {
class Stage;
}

namespace game {

class NE : public Singleton<NE> {
public:
    static constexpr double kBackgroundFrameRate = 0.0000001;
    static NE& getIns() { return getInstance(); }

    // Listens to the stage's activation, deactivation and keys; later calls do nothing.
    void init();
    bool initialised() const { return initialised_; }

    void enterBackground();
    void enterForeground();

    bool gamePaused = false;

private:
    friend class Singleton<NE>;
    NE();
    eng::Stage* stage() const;

    bool initialised_ = false;
    double restoreRate_ = 24;
    eng::Connections connections_;
};

}  // namespace game
