#pragma once
// House31: The room where the old man is found.
// Its ways out are the rows of "House31" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House31 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House31";
    explicit House31(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }

protected:
    void introEnded() override {
        if (is(Flags::isOldGuyShown) && !is(Flags::isOldGuyOnBed)) say("oldguy1");
    }
};

}  // namespace game
