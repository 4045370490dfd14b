#pragma once
// House08: A passage with the door of the upstairs washroom; key3 on view once the dog is down.
// Its ways out are the rows of "House08" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House08 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("key", !is(Flags::isKey[3]) && is(Flags::isDogDown)); }
};

}  // namespace game
