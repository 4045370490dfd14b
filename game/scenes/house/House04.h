#pragma once
// House04: The room behind door 0: a figure until the dog is released, and key1 on view.
// Its ways out are the rows of "House04" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House04 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        remark("man", "man_window", !is(Flags::isDogOut));
        display("key", !is(Flags::isKey[1]));
    }
};

}  // namespace game
