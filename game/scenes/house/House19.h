#pragma once
// House19: Behind door 3: the cup and the way to House20.
// Its ways out are the rows of "House19" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House19 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("cup", !is(Flags::isWater)); }
};

}  // namespace game
