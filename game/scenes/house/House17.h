#pragma once
// House17: The kitchen room with the wine and the kitchen door (to the yard).
// Its ways out are the rows of "House17" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House17 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House17";
    explicit House17(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
