#pragma once
// CreditMovie: the credits roll in the player's language. They cannot be skipped. At their end
// the saved game is cleared (the story is over) and the walkthrough screen follows.
#include "game/movies/Movie.h"

namespace game {

class CreditMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::CreditMovie";
    // The screen after the credits, and the loader while there is none.
    static constexpr const char* kFeatureScreen = "movies.house::FeatureMovie";
    CreditMovie();
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override;
};

}  // namespace game
