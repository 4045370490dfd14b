#pragma once
// EatMovie: The dog eats what it was given and stays awake.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class EatMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::EatMovie";
    EatMovie() : Movie({}, Music::Unchanged) { initScene("EatMovie", clip("AssetEatMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // Records nothing.
        switchTo(std::string(SceneRegistry::kHousePackage) + "House13", "3");
    }
};

}  // namespace game
