#pragma once
// House29: The junction behind door 6: ways to House30, the mirror room and back to House10.
// Its ways out are the rows of "House29" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House29 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
