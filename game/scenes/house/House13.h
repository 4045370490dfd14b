#pragma once
// House13: The yard with the dog house and the kitchen door (to House17).
// Its ways out are the rows of "House13" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House13 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        bool out = is(Flags::isDogOut), down = is(Flags::isDogDown);
        standing("bg", out ? 2 : 1);  // the yard with the dog chained, or the chain snapped
        remark("dog", "dog_block", out && !down);
        remark("dog1", "dog_sleep", down);
        initItem("doghomebtn", [] {
            if (!is(Flags::isDogOut)) say("dog");
        });
    }
    void introEnded() override {
        if (auto* dog = dynamic_cast<eng::MovieClip*>(getDisplayItem("dog"))) dog->gotoAndPlay(2);
    }
};

}  // namespace game
