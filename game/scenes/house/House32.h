#pragma once
// House32: The mirror room: mirror, light switch, pad, slot, keyholes and at last the folder.
// Its ways out are the rows of "House32" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House32 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House32";
    explicit House32(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }
};

}  // namespace game
