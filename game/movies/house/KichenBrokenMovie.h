#pragma once
// KichenBrokenMovie: Door 2 breaks shut behind the player in the kitchen.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class KichenBrokenMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::KichenBrokenMovie;
    KichenBrokenMovie() : Movie({}, Music::FadesOut) { initScene("KichenBrokenMovie", clip("AssetKichenBrokenMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isKichenBroken, true);
        switchTo(Rooms::House17, "3");
    }
};

}  // namespace game
