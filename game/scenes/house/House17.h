#pragma once
// House17: The kitchen room with the wine and the kitchen door (to the yard).
// Its ways out are the rows of "House17" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House17 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override { display("wine", !is(Flags::isWine)); }
    // The first entry after the lighter was found: door 2 breaks shut behind the player.
    void introEnded() override {
        if (is(Flags::isLighter1) && !is(Flags::isKichenBroken)) playCutscene(Scenes::KichenBrokenMovie, "3");
    }
};

}  // namespace game
