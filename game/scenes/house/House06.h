#pragma once
// House06: A passage with door 1 (to House14) and a key outside its window.
// Its ways out are the rows of "House06" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House06 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    // key4 lies outside the window, out of reach from here, until it is taken in House20.
    void initRoom() override { remark("key", "key_out", !is(Flags::isKey[4])); }
};

}  // namespace game
