#pragma once
// House04_0: Key1 up close; entered and left by id 2 only.
// Its ways out are the rows of "House04_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House04_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { pickUp("key", Flags::isKey[1], "key1", !is(Flags::isKey[1])); }
};

}  // namespace game
