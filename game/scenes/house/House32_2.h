#pragma once
// House32_2: The human-shaped slot.
// Its ways out are the rows of "House32_2" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House32_2 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House32_2";
    explicit House32_2(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
