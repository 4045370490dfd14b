#pragma once
// House15_0: Key2 up close.
// Its ways out are the rows of "House15_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House15_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { pickUp("key", Flags::isKey[2], "key2", !is(Flags::isKey[2])); }
};

}  // namespace game
