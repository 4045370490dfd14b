#pragma once
// House18: The dark kitchen room with the steak, lit by the lighter.
// Its ways out are the rows of "House18" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House18 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House18";
    explicit House18(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
