#pragma once
// DogDrunkMovie: The dog eats the steak soaked in wine and falls asleep.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class DogDrunkMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::DogDrunkMovie;
    DogDrunkMovie() : Movie({}, Music::Unchanged) { initScene("DogDrunkMovie", clip("AssetDogDrunkMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isDogDown, true);
        switchTo(Rooms::House13, "3");
    }
};

}  // namespace game
