#pragma once
// OldGuyTalkMovie: the old man in bed asks for water, and once he has had it, for his folder.
// The line is chosen when the talk is made.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class OldGuyTalkMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::OldGuyTalkMovie;
    static constexpr SceneId kLeadsTo = Rooms::House30;
    explicit OldGuyTalkMovie(const std::string& /*ignored*/ = {})
        : Movie(status().getBool(Flags::isWaterUsed) ? "folder_need" : "water_need", Music::Unchanged) {
        initScene("OldGuyTalkMovie", clip("AssetOldGuyTalkMovie"));
    }
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kLeadsTo; }

protected:
    void next() override {
        Movie::next();
        status().set(movieId() == "folder_need" ? Flags::isFolderRequest : Flags::isWaterRequest, true);
        switchTo(kLeadsTo, "1");
    }
};

}  // namespace game
