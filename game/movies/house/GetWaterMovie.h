#pragma once
// GetWaterMovie: the cup fills at the tap. The close-up it enters with "water" hands over the
// cup of water.
#include "game/movies/Movie.h"

namespace game {

class GetWaterMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::GetWaterMovie;
    GetWaterMovie() : Movie({}, Music::Unchanged) { initScene("GetWaterMovie", clip("AssetGetWaterMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        switchTo(Rooms::House19_0, "1", "water");
    }
};

}  // namespace game
