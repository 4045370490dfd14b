#pragma once
// House08_0: Key3 up close.
// Its ways out are the rows of "House08_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House08_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { pickUp("key", Flags::isKey[3], "key3", !is(Flags::isKey[3])); }
};

}  // namespace game
