/*
 * Fades the music, plays its clip, then sets one progress flag and enters House20.
 */
#pragma once
// DeadManMovie: The dead man in House20.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class DeadManMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::DeadManMovie;
    DeadManMovie() : Movie({}, Music::FadesOut) { initScene("DeadManMovie", clip("AssetDeadManMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        // Set before switchTo, so whatever the switch saves or builds already has the flag.
        status().set(Flags::isDeadMan, true);
        switchTo(Rooms::House20, "1");
    }
};

}  // namespace game
