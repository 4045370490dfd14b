#pragma once
// House32_0: The pad behind the mirror: ten digit buttons and two lamps. Its code stands on
// the last page of the diary, the same in every game.
// Its ways out are the rows of "House32_0" in HouseExits.cpp.
#include "game/scenes/house/Keypad.h"

namespace game {

class House32_0 final : public KeypadCloseUp {
public:
    static constexpr const char* kPadCode = "42051397";
    explicit House32_0(SceneId id, std::string roomId = {})
        : KeypadCloseUp(id, std::move(roomId), {"light", "light2"}) {}

protected:
    std::string code() const override { return kPadCode; }
    bool opened() override { return playCutscene(Scenes::ShowSlotMovie, "1"); }
};

}  // namespace game
