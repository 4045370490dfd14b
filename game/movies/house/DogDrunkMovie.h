#pragma once
// DogDrunkMovie: The dog eats the steak soaked in wine and falls asleep.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class DogDrunkMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::DogDrunkMovie";
    DogDrunkMovie() : Movie({}, Music::Unchanged) { initScene("DogDrunkMovie", clip("AssetDogDrunkMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isDogDown, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House13", "3");
    }
};

}  // namespace game
