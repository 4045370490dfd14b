#pragma once
// House30: The room with the bed where the old man lies once he has been carried there.
// Its ways out are the rows of "House30" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House30 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    // The old man in bed: each tap is a talk, the last one once he has had water and folder.
    void initRoom() override {
        initItem(
            "doc",
            [this] {
                bool both = is(Flags::isWaterUsed) && is(Flags::isFolderUsed);
                playCutscene(both ? Scenes::OldGuyTalkMoreMovie : Scenes::OldGuyTalkMovie, "1");
            },
            is(Flags::isOldGuyOnBed));
    }
    // Back from the last talk: a player who can no longer reach door 5 gets his key.
    void introEnded() override {
        if (roomId() == "tele_key") newItem("key5");
    }
};

}  // namespace game
