#pragma once
// House01_0: The house door's keypad: ten digit buttons and a lamp. The code is the paper
// password of this game, the one printed on the note from the paper plane.
// Its ways out are the rows of "House01_0" in HouseExits.cpp.
#include "game/scenes/house/Keypad.h"

namespace game {

class House01_0 final : public KeypadCloseUp {
public:
    explicit House01_0(SceneId id, std::string roomId = {}) : KeypadCloseUp(id, std::move(roomId), {"light"}) {}

protected:
    std::string code() const override { return status().pswdOnPaper(); }
    bool opened() override { return playCutscene(Scenes::HouseUnlockMovie, "1"); }
};

}  // namespace game
