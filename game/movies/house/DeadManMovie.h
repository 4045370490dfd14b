/*
 * Plays a cutscene while the music fades out, then records it in the game status and moves the
 * player to House20.
 */
#pragma once
// DeadManMovie: The dead man in House20.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class DeadManMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::DeadManMovie";
    DeadManMovie() : Movie({}, Music::FadesOut) { initScene("DeadManMovie", clip("AssetDeadManMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        // Set before the switch, so the flag already stands when House20 is asked for.
        status().set(Flags::isDeadMan, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House20", "1");
    }
};

}  // namespace game
