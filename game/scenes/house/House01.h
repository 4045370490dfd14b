#pragma once
// House01: Outside by the car: the hook, the house door and its keypad lock with a lamp.
// Its ways out are the rows of "House01" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House01 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        pickUp("hook", Flags::isHook, "hook", !is(Flags::isHook));
        // The lock's lamp: red while the house door is locked, green while it is open.
        standing("light", is(Flags::isHouseDoorUnlock) ? 2 : 1);
        display("doorOpen", is(Flags::isHouseDoorUnlock));
    }
};

}  // namespace game
