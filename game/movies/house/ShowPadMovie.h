/*
 * Plays a cutscene while the music fades out, then records the mirror as lowered and moves the
 * player to House32_0.
 */
#pragma once
// ShowPadMovie: The mirror lowers and shows the pad behind it.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class ShowPadMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::ShowPadMovie";
    ShowPadMovie() : Movie({}, Music::FadesOut) { initScene("ShowPadMovie", clip("AssetShowPadMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // Recorded before the switch, so House32_0 is asked for with the mirror already down.
        status().set(Flags::isMirrorDown, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House32_0", "1");
    }
};

}  // namespace game
