#pragma once
// HookMovie: The hook pulls the paper plane out of the tree.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class HookMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::HookMovie;
    HookMovie() : Movie({}, Music::Unchanged) { initScene("HookMovie", clip("AssetHookMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isPlaneOnTree, false);
        status().set(Flags::isPlaneOnGround, true);
        switchTo(Rooms::House12, "2");
    }
};

}  // namespace game
