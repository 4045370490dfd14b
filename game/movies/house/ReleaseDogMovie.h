#pragma once
// ReleaseDogMovie: walking out of House14 with key2 lets the dog out; it breaks the front door
// and the house door falls shut. Those two change as the cutscene comes on screen, after the
// save made by the switch into it, so the switch that leaves it saves them.
#include "game/managers/GameStatus.h"
#include "game/movies/Movie.h"

namespace game {

class ReleaseDogMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::ReleaseDogMovie;
    static constexpr SceneId kLeadsTo = Rooms::House06;
    ReleaseDogMovie() : Movie({}, Music::FadesOut) { initScene("ReleaseDogMovie", clip("AssetReleaseDogMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kLeadsTo; }

    void playIntro(const std::string& inId = {}) override {
        status().set(Flags::isHouseDoorUnlock, false);
        status().set(Flags::isFrontDoorBroken, true);
        Movie::playIntro(inId);
    }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isDogOut, true);
        switchTo(kLeadsTo, "3");
    }
};

}  // namespace game
