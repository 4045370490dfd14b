#pragma once
// House28: The room with key6 on view.
// Its ways out are the rows of "House28" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House28 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("key", !is(Flags::isKey[6])); }
};

}  // namespace game
