#pragma once
// House07: A passage with door 3 (to House19) and door 2 (to the kitchen room House16).
// Its ways out are the rows of "House07" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House07 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        // Door 2's padlock: on the door until key2 unlocks it, torn once the kitchen cutscene
        // has broken the door.
        bool broken = is(Flags::isKichenBroken);
        eng::DisplayObject* shut = display("lock1", !broken && !is(Flags::isUnlock[2]));
        display("lock2", broken);
        // The padlock comes off with the tap that unlocks the door (its rule runs first).
        if (eng::DisplayObject* door = getDisplayItem("doorbtn02"); door && shut)
            padlockOff_ = door->addEventListener(eng::events::CLICK, [shut](eng::Event&) {
                if (is(Flags::isUnlock[2])) shut->setVisible(false);
            });
    }

private:
    eng::ScopedConnection padlockOff_;
};

}  // namespace game
