#pragma once
// ShowPadMovie: The mirror lowers and shows the pad behind it.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class ShowPadMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::ShowPadMovie;
    ShowPadMovie() : Movie({}, Music::FadesOut) { initScene("ShowPadMovie", clip("AssetShowPadMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isMirrorDown, true);
        switchTo(Rooms::House32_0, "1");
    }
};

}  // namespace game
