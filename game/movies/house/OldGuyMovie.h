/*
 * Plays a cutscene while the music fades out, then records that the old man has been shown and
 * moves the player to House31.
 */
#pragma once
// OldGuyMovie: The old man is found lying in House31.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class OldGuyMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::OldGuyMovie";
    OldGuyMovie() : Movie({}, Music::FadesOut) { initScene("OldGuyMovie", clip("AssetOldGuyMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // Written before the switch, so House31 is asked for with the flag set.
        status().set(Flags::isOldGuyShown, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House31", "1");
    }
};

}  // namespace game
