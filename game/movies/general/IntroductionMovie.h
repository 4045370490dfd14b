#pragma once
// IntroductionMovie: the letter that opens the story, in the player's language. It waits on the
// letter until the player taps the skip button, then the player stands outside the house. The
// game counts as started only after that switch, so the first save comes with the first move
// out of House01.
#include "game/movies/Movie.h"

namespace game {

class IntroductionMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::IntroductionMovie;
    IntroductionMovie();
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override;
    // The first room comes in as the letter goes.
    bool pausesAfterOutro() const override { return false; }

protected:
    void next() override;
};

}  // namespace game
