#pragma once
// House32_0: The pad: ten digit buttons and two lamps.
// Its ways out are the rows of "House32_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House32_0 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House32_0";
    explicit House32_0(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
