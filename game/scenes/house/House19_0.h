#pragma once
// House19_0: The cup, where it is filled with water.
// Its ways out are the rows of "House19_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House19_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { pickUp("cup", Flags::isCup, "cup", !is(Flags::isCup)); }
    // Back from filling the cup at the tap.
    void introEnded() override {
        if (roomId() != "water") return;
        status().set(Flags::isWater, true);
        newItem("cup_water");
    }
};

}  // namespace game
