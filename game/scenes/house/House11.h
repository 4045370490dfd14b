#pragma once
// House11: Outside in front of the front door; the stone man lies here once the dog is out.
// Its ways out are the rows of "House11" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House11 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    // The stone man lies here once the dog has been released.
    void initRoom() override {
        pickUp("man", Flags::isStoneMan, "stoneman", is(Flags::isDogOut) && !is(Flags::isStoneMan));
    }
};

}  // namespace game
