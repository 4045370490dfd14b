/*
 * Fades the music, plays its clip, then sets one progress flag and enters House14.
 */
#pragma once
// HiddenMovie: Door 1 opens on the hidden room.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class HiddenMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::HiddenMovie;
    HiddenMovie() : Movie({}, Music::FadesOut) { initScene("HiddenMovie", clip("AssetHiddenMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        // Must precede the switch, so that the room being entered finds the flag already set.
        status().set(Flags::isHiddenShown, true);
        switchTo(Rooms::House14, "1");
    }
};

}  // namespace game
