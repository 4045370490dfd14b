#pragma once
// EatMovie: The dog eats what it was given and stays awake.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class EatMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::EatMovie;
    EatMovie() : Movie({}, Music::Unchanged) { initScene("EatMovie", clip("AssetEatMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        // Records nothing.
        switchTo(Rooms::House13, "3");
    }
};

}  // namespace game
