#pragma once
// House07: A passage with door 3 (to House19) and door 2 (to the kitchen room House16).
// Its ways out are the rows of "House07" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House07 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        // Door 2's lock, whole until the kitchen cutscene has broken it.
        display("lock1", !is(Flags::isKichenBroken));
        display("lock2", is(Flags::isKichenBroken));
    }
};

}  // namespace game
