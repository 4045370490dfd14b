#pragma once
// GetWaterMovie: the cup fills at the tap. The close-up it enters with "water" hands over the
// cup of water.
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class GetWaterMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::GetWaterMovie";
    GetWaterMovie() : Movie({}, Music::Unchanged) { initScene("GetWaterMovie", clip("AssetGetWaterMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        switchTo(std::string(SceneRegistry::kHousePackage) + "House19_0", "1", "water");
    }
};

}  // namespace game
