#pragma once
// House14_0: The telephone.
// Its ways out are the rows of "House14_0" in HouseExits.cpp.
#include "game/managers/GameStatus.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House14_0 final : public HouseCloseUp {
public:
    static constexpr const char* kName = "House14_0";
    explicit House14_0(std::string roomId = {}) : HouseCloseUp(kName, std::move(roomId)) { build(); }

protected:
    void initRoom() override {
        // The telephone: dead without its wire, and nobody to call before the old man asks.
        initItem("phone_btn", [this] {
            auto& s = GameStatus::getInstance();
            if (!s.getBool(Flags::isWireUsed)) TextContentManager::getInstance().updateDiaSubtitle("wire_need");
            else if (!s.getBool(Flags::isReadyEnding)) TextContentManager::getInstance().updateDiaSubtitle("wire_eq");
            else leave({"movies.house::EndingMovie", "1", ""});
        });
    }
};

}  // namespace game
