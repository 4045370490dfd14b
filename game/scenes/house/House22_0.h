#pragma once
// House22_0: Key0 up close.
// Its ways out are the rows of "House22_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House22_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    // Only reached while key0 is still here.
    void initRoom() override {
        pickUp("key", Flags::isKey[0], "key0");
        remark("towel", "towel");
    }
};

}  // namespace game
