#pragma once
// House28_0: Key6 up close.
// Its ways out are the rows of "House28_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House28_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    // Only reached while key6 is still here.
    void initRoom() override { pickUp("key", Flags::isKey[6], "key6"); }
};

}  // namespace game
