#pragma once
// House25: A passage between House24 and House26.
// Its ways out are the rows of "House25" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House25 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
