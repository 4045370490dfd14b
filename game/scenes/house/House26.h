#pragma once
// House26: The room with key5.
// Its ways out are the rows of "House26" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House26 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { pickUp("key", Flags::isKey[5], "key5", !is(Flags::isKey[5])); }
};

}  // namespace game
