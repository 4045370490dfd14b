#pragma once
// House10: A passage with door 6 (to House29) and a second door that never opens.
// Its ways out are the rows of "House10" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House10 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};

}  // namespace game
