#pragma once
// House14_0: The telephone.
// Its ways out are the rows of "House14_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House14_0 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House14_0";
    explicit House14_0(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }
};

}  // namespace game
