#pragma once
// House19_0: The cup, where it is filled with water.
// Its ways out are the rows of "House19_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House19_0 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House19_0";
    explicit House19_0(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
