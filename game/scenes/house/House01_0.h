#pragma once
// House01_0: The house door's keypad: ten digit buttons and a lamp.
// Its ways out are the rows of "House01_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House01_0 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House01_0";
    explicit House01_0(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
