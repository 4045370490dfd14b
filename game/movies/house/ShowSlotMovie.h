#pragma once
// ShowSlotMovie: The pad takes its code and the slot opens. Its clip reports the end of its intro twice.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class ShowSlotMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::ShowSlotMovie;
    ShowSlotMovie() : Movie({}, Music::FadesOut) { initScene("ShowSlotMovie", clip("AssetShowSlotMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isSlotShown, true);
        switchTo(Rooms::House32_2, "1");
    }
};

}  // namespace game
