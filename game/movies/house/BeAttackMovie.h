#pragma once
// BeAttackMovie: someone strikes the player down at door 4. The awakening follows at once.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class BeAttackMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::BeAttackMovie;
    BeAttackMovie() : Movie({}, Music::FadesOut) { initScene("BeAttackMovie", clip("AssetBeAttackMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isAttacked, true);
        switchTo(Scenes::WakeUpMovie);
    }
};

}  // namespace game
