#pragma once
// House20: Where a dead man lies after the attack: key4 and the box of belongings.
// Its ways out are the rows of "House20" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House20 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        pickUp("key", Flags::isKey[4], "key4", !is(Flags::isKey[4]));
        remark("velmont", "deadman", is(Flags::isAttacked));
        // The box holds what was taken at the attack; it comes back after what was found since.
        initItem(
            "box",
            [this] {
                if (auto* box = getDisplayItem("box")) box->setVisible(false);
                status().set(Flags::isBox, true);
                loadItem();
                expand();
            },
            is(Flags::isAttacked) && !is(Flags::isBox));
    }
};

}  // namespace game
