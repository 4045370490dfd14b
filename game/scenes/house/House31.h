#pragma once
// House31: The room where the old man is found.
// Its ways out are the rows of "House31" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House31 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void introEnded() override {
        if (is(Flags::isOldGuyShown) && !is(Flags::isOldGuyOnBed)) say("oldguy1");
    }
};

}  // namespace game
