#pragma once
// House09: A passage with door 5 (to House23) and door 4 (to House24), where the player is attacked.
// Its ways out are the rows of "House09" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House09 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
