#pragma once
// House14_1: The silver key.
// Its ways out are the rows of "House14_1" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House14_1 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { pickUp("key", Flags::isSilverKey, "silverkey", !is(Flags::isSilverKey)); }
};

}  // namespace game
