/*
 * Plays a cutscene while the music fades out, then records that the hidden room has been shown and
 * moves the player to House14.
 */
#pragma once
// HiddenMovie: Door 1 opens on the hidden room.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class HiddenMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::HiddenMovie";
    HiddenMovie() : Movie({}, Music::FadesOut) { initScene("HiddenMovie", clip("AssetHiddenMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // The flag comes first, so House14 is asked for with it already set.
        status().set(Flags::isHiddenShown, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House14", "1");
    }
};

}  // namespace game
