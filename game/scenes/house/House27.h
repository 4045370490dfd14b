#pragma once
// House27: The spot from which a man fell; the way to House28.
// Its ways out are the rows of "House27" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House27 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House27";
    explicit House27(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }

protected:
    void initRoom() override { remark("btn03", "fall_from"); }
};

}  // namespace game
