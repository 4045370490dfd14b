#pragma once
// House27: The spot from which a man fell; the way to House28.
// Its ways out are the rows of "House27" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House27 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { remark("btn03", "fall_from"); }
};

}  // namespace game
