#pragma once
// House01: Outside by the car: the hook, the house door and its keypad lock with a lamp.
// Its ways out are the rows of "House01" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House01 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House01";
    explicit House01(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
