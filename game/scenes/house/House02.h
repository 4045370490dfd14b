#pragma once
// House02: The entrance hall behind the house door: the washroom door and the ways to House03 and House06.
// Its ways out are the rows of "House02" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House02 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    // The house door stands open while the keypad has it unlocked.
    void initRoom() override { display("doorOpen", is(Flags::isHouseDoorUnlock)); }
};

}  // namespace game
