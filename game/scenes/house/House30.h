#pragma once
// House30: The room with the bed where the old man lies once he has been carried there.
// Its ways out are the rows of "House30" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House30 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House30";
    explicit House30(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
