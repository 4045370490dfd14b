#pragma once
// House18: The dark kitchen room with the steak, lit by the lighter.
// Its ways out are the rows of "House18" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House18 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        bool bright = is(Flags::isKichenBright);
        standing("bg", bright ? 2 : 1);
        // The steak stays where it is: another can be taken after the dog has eaten one.
        initItem(
            "meat",
            [] {
                if (hasItem("meat_plate") || hasItem("meat_plate_wine")) say("item_exist");
                else newItem("meat");
            },
            bright && !is(Flags::isDogDown));
    }
    void introEnded() override {
        if (!is(Flags::isKichenBright)) say("too_dark");
    }
};

}  // namespace game
