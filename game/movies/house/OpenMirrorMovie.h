/*
 * Fades the music, plays its clip, then sets one progress flag and enters House32.
 */
#pragma once
// OpenMirrorMovie: The seven keys turn and the mirror opens.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class OpenMirrorMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::OpenMirrorMovie;
    OpenMirrorMovie() : Movie({}, Music::FadesOut) { initScene("OpenMirrorMovie", clip("AssetOpenMirrorMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        // Written ahead of the switch, since state changed after it could miss a save made there.
        status().set(Flags::isMirrorOpen, true);
        switchTo(Rooms::House32, "1");
    }
};

}  // namespace game
