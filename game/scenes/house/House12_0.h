#pragma once
// House12_0: The paper plane high in the tree.
// Its ways out are the rows of "House12_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House12_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override { remark("paperplane", "plane", is(Flags::isPlaneOnTree)); }
};

}  // namespace game
