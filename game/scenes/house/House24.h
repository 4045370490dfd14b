#pragma once
// House24: Behind door 4, with the diary; ways to House25 and House27.
// Its ways out are the rows of "House24" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House24 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { pickUp("diary", Flags::isDiary, "diary", !is(Flags::isDiary)); }
};

}  // namespace game
