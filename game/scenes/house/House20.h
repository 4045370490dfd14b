#pragma once
// House20: Where a dead man lies after the attack: key4 and the box of belongings.
// Its ways out are the rows of "House20" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House20 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House20";
    explicit House20(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
