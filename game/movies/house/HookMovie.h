/*
 * Plays a cutscene over the running music, then moves the paper plane from tree to ground in the
 * game status and returns to House12.
 */
#pragma once
// HookMovie: The hook pulls the paper plane out of the tree.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class HookMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::HookMovie";
    HookMovie() : Movie({}, Music::Unchanged) { initScene("HookMovie", clip("AssetHookMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // The two flags change together before the switch, so House12 finds the plane in one
        // place.
        status().set(Flags::isPlaneOnTree, false);
        status().set(Flags::isPlaneOnGround, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House12", "2");
    }
};

}  // namespace game
