#pragma once
// House03: The room with the front door (out to House11) and door 0 (to House04).
// Its ways out are the rows of "House03" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House03 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
