#pragma once
// House32_1: The seven keyholes.
// Its ways out are the rows of "House32_1" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House32_1 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House32_1";
    explicit House32_1(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
