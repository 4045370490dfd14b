#pragma once
// WakeUpMovie: the player comes round in House14 with three confused thoughts, and finds every
// belonging gone. A game quit here continues with this cutscene, items still in hand.
#include "game/managers/Inventory.h"
#include "game/movies/Movie.h"

namespace game {

class WakeUpMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::WakeUpMovie;
    static constexpr SceneId kLeadsTo = Rooms::House14;
    WakeUpMovie() : Movie("wakeup", Music::FadesOut) { initScene("WakeUpMovie", clip("AssetWakeUpMovie")); }
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kLeadsTo; }

protected:
    void next() override {
        Movie::next();
        Inventory::getInstance().saveItem();
        switchTo(kLeadsTo, "2");
    }
};

}  // namespace game
