#pragma once
// House06: A passage with door 1 (to House14) and a key outside its window.
// Its ways out are the rows of "House06" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House06 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House06";
    explicit House06(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
