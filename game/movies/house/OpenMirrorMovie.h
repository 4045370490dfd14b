/*
 * Plays a cutscene while the music fades out, then records the mirror as open and moves the player
 * to House32.
 */
#pragma once
// OpenMirrorMovie: The seven keys turn and the mirror opens.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class OpenMirrorMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::OpenMirrorMovie";
    OpenMirrorMovie() : Movie({}, Music::FadesOut) { initScene("OpenMirrorMovie", clip("AssetOpenMirrorMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // A separate flag from isMirrorDown, which ShowPadMovie sets later for the lowered mirror.
        status().set(Flags::isMirrorOpen, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House32", "1");
    }
};

}  // namespace game
