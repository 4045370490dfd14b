#pragma once
// House16: The kitchen room with door 2 (to House07) and its lock.
// Its ways out are the rows of "House16" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House16 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    // Door 2's padlocked bolt, there until key2 has unlocked the door.
    void initRoom() override { display("lock", !is(Flags::isKichenBroken) && !is(Flags::isUnlock[2])); }
};

}  // namespace game
