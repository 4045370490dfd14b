/*
 * Plays a cutscene over the running music, then records the house door as unlocked and returns the
 * player to House01.
 */
#pragma once
// HouseUnlockMovie: The keypad takes the code and the house door unlocks.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class HouseUnlockMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::HouseUnlockMovie";
    HouseUnlockMovie() : Movie({}, Music::Unchanged) { initScene("HouseUnlockMovie", clip("AssetHouseUnlockMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // This does not last for the whole game: ReleaseDogMovie::playIntro sets the same flag
        // back to false.
        status().set(Flags::isHouseDoorUnlock, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House01", "1");
    }
};

}  // namespace game
