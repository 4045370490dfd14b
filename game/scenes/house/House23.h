#pragma once
// House23: Behind door 5, with the telephone wire.
// Its ways out are the rows of "House23" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House23 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { pickUp("wire", Flags::isWire, "wire", !is(Flags::isWire)); }
};

}  // namespace game
