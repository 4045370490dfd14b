#pragma once
// House05: The washroom off the entrance hall, with the lighter.
// Its ways out are the rows of "House05" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House05 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { pickUp("lighter", Flags::isLighter1, "lighter1", !is(Flags::isLighter1)); }
};

}  // namespace game
