#pragma once
// House12: Outside by the tree with the paper plane.
// Its ways out are the rows of "House12" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House12 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        // The plane in the tree is a tap's way to the close-up, as the arrow beside it is.
        leadsAs("paperplane", "btn02", is(Flags::isPlaneOnTree));
        // Once hooked down the plane lies on the ground until it is picked up.
        initItem(
            "groundplane",
            [this] {
                if (auto* plane = getDisplayItem("groundplane")) plane->setVisible(false);
                status().set(Flags::isPlaneOnGround, false);
                newItem("plane");
            },
            is(Flags::isPlaneOnGround));
    }
};

}  // namespace game
