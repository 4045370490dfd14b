#pragma once
// House17: The kitchen room with the wine and the kitchen door (to the yard).
// Its ways out are the rows of "House17" in HouseExits.cpp.
#include "game/managers/GameStatus.h"
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House17 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House17";
    explicit House17(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }

protected:
    void introFinished() override {
        HouseMainRoom::introFinished();
        // The first entry after the lighter was found: door 2 breaks shut behind the player.
        auto& s = GameStatus::getInstance();
        if (s.getBool(Flags::isLighter1) && !s.getBool(Flags::isKichenBroken))
            leave({"movies.house::KichenBrokenMovie", "3", ""});
    }
};

}  // namespace game
