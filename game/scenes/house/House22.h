#pragma once
// House22: The upstairs washroom, with key0.
// Its ways out are the rows of "House22" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House22 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("key", !is(Flags::isKey[0])); }
};

}  // namespace game
