#pragma once
// HouseUnlockMovie: The keypad takes the code and the house door unlocks.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class HouseUnlockMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::HouseUnlockMovie;
    HouseUnlockMovie() : Movie({}, Music::Unchanged) { initScene("HouseUnlockMovie", clip("AssetHouseUnlockMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isHouseDoorUnlock, true);
        switchTo(Rooms::House01, "1");
    }
};

}  // namespace game
