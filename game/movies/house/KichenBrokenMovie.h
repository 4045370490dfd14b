/*
 * Plays a cutscene while the music fades out, then records the broken kitchen door and puts the
 * player in House17.
 */
#pragma once
// KichenBrokenMovie: Door 2 breaks shut behind the player in the kitchen.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class KichenBrokenMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::KichenBrokenMovie";
    KichenBrokenMovie() : Movie({}, Music::FadesOut) { initScene("KichenBrokenMovie", clip("AssetKichenBrokenMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // The spelling "Kichen" runs through the flag, the clip id and the qualified name, so keep
        // them in step.
        status().set(Flags::isKichenBroken, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House17", "3");
    }
};

}  // namespace game
