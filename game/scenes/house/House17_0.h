#pragma once
// House17_0: The wine and the plate.
// Its ways out are the rows of "House17_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House17_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override {
        pickUp("wine", Flags::isWine, "wine", !is(Flags::isWine));
        pickUp("plate", Flags::isPlate, "plate", !is(Flags::isPlate));
    }
};

}  // namespace game
