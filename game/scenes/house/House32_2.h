#pragma once
// House32_2: The human-shaped slot.
// Its ways out are the rows of "House32_2" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"
#include "game/scenes/house/Keyholes.h"

namespace game {

class House32_2 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override {
        standing("bg", is(Flags::isMirrorLightOn) ? 1 : 2);
        standing("slot", keyholes::slotFrame(status()));
        display("colorlight", is(Flags::isMirrorDown) && !is(Flags::isMirrorLightOn) && is(Flags::isStoneManIn));
    }
    void introEnded() override {
        bool lit = is(Flags::isMirrorLightOn);
        // An empty slot has one line for light and one for dark; a filled slot speaks only in the
        // dark.
        if (!is(Flags::isStoneManIn)) say(lit ? "slot_empty_light" : "slot_empty");
        else if (!lit) say("slot_fill");
    }
};

}  // namespace game
