#pragma once
// House21: A view beyond House20 with nothing to take.
// Its ways out are the rows of "House21" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House21 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
