#pragma once
// CreditMovie: the credits roll in the player's language. They cannot be skipped. At their end
// the saved game is cleared (the story is over) and the walkthrough screen follows.
#include "game/movies/Movie.h"

namespace game {

class CreditMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::CreditMovie;
    // The screen after the credits, and the loader while there is none.
    static constexpr SceneId kFeatureScreen = Scenes::FeatureMovie;
    CreditMovie();
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kFeatureScreen; }

protected:
    void next() override;
};

}  // namespace game
