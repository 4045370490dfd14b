#pragma once
// EndingMovie: the telephone call, and a clue that turns the story round, in five lines. It
// cannot be skipped. From the moment it is entered the game no longer counts as started, so
// nothing saves again: a game quit during the ending or the credits continues from the last
// save before it.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class EndingMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::EndingMovie;
    static constexpr SceneId kLeadsTo = Scenes::CreditMovie;
    EndingMovie() : Movie("ending", Music::CreditsMusic) {
        initScene("EndingMovie", clip("AssetEndingMovie"));
        noSkip();
    }
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kLeadsTo; }

    void accepted() override {
        Movie::accepted();
        status().isGameStated = false;
    }

protected:
    void next() override {
        Movie::next();
        switchTo(kLeadsTo);
    }
};

}  // namespace game
