#pragma once
// House13: The yard with the dog house and the kitchen door (to House17).
// Its ways out are the rows of "House13" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House13 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House13";
    explicit House13(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
