#pragma once
// House14: Behind door 1: the telephone, the silver key and the silver door; the player wakes here after the attack.
// Its ways out are the rows of "House14" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House14 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("key", !is(Flags::isSilverKey)); }
    // The first arrival after the attack: the player comes round with empty hands.
    void introEnded() override {
        if (is(Flags::isAttacked) && !is(Flags::isWakeUp)) {
            status().set(Flags::isWakeUp, true);
            expand();
        }
    }
};

}  // namespace game
