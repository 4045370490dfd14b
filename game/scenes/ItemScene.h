#pragma once
// A close-up: a playable scene with a way back, "backBtn", that returns to the room it was
// opened from.
#include "game/scenes/PlayableScene.h"

namespace game {

class ItemScene : public PlayableScene {
public:
    using PlayableScene::PlayableScene;

protected:
    void initButtons() override;
    // The tap on "backBtn"; each close-up returns to its own room.
    virtual void sceneBackHandler() = 0;
};

}  // namespace game
