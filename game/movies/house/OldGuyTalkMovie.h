#pragma once
// OldGuyTalkMovie: the old man in bed asks for water, and once he has had it, for his folder.
// The line is chosen when the talk is made.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class OldGuyTalkMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::OldGuyTalkMovie;
    explicit OldGuyTalkMovie(const std::string& /*ignored*/ = {})
        : Movie(status().getBool(Flags::isWaterUsed) ? "folder_need" : "water_need", Music::Unchanged) {
        initScene("OldGuyTalkMovie", clip("AssetOldGuyTalkMovie"));
    }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(movieId() == "folder_need" ? Flags::isFolderRequest : Flags::isWaterRequest, true);
        switchTo(Rooms::House30, "1");
    }
};

}  // namespace game
