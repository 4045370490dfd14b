#pragma once
// OldGuyMovie: The old man is found lying in House31.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class OldGuyMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::OldGuyMovie;
    OldGuyMovie() : Movie({}, Music::FadesOut) { initScene("OldGuyMovie", clip("AssetOldGuyMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isOldGuyShown, true);
        switchTo(Rooms::House31, "1");
    }
};

}  // namespace game
