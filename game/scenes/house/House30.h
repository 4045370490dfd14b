#pragma once
// House30: The room with the bed where the old man lies once he has been carried there.
// Its ways out are the rows of "House30" in HouseExits.cpp.
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House30 final : public HouseMainRoom {
public:
    static constexpr const char* kName = "House30";
    explicit House30(std::string roomId = {}) : HouseMainRoom(kName, std::move(roomId)) { build(); }

protected:
    void initRoom() override {
        // The old man in bed: each tap is a talk, the last one once he has water and folder.
        initItem(
            "doc",
            [this] {
                auto& s = GameStatus::getInstance();
                bool both = s.getBool(Flags::isWaterUsed) && s.getBool(Flags::isFolderUsed);
                leave({both ? "movies.house::OldGuyTalkMoreMovie" : "movies.house::OldGuyTalkMovie", "1", ""});
            },
            GameStatus::getInstance().getBool(Flags::isOldGuyOnBed));
    }
    void introFinished() override {
        HouseMainRoom::introFinished();
        // Back from the last talk, he hands over key 5 to a player who has no other way past door 5.
        if (roomId() == "tele_key") ItemManager::getInstance().newItem("key5");
    }
};

}  // namespace game
