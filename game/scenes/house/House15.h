#pragma once
// House15: Behind the silver door, with key2.
// Its ways out are the rows of "House15" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House15 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("key", !is(Flags::isKey[2])); }
};

}  // namespace game
