#pragma once
// OldGuyTalkMoreMovie: with water and folder given, the old man asks for an ambulance, and
// hands over key 5 to a player who has neither the key nor its opened door. House30 gives the
// key when it is entered with "tele_key".
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/movies/Movie.h"

namespace game {

class OldGuyTalkMoreMovie final : public Movie {
public:
    static constexpr SceneId kId = Scenes::OldGuyTalkMoreMovie;
    static constexpr SceneId kLeadsTo = Rooms::House30;
    OldGuyTalkMoreMovie()
        : Movie(status().getBool(Flags::isUnlock[5]) || Inventory::getInstance().hasItem("key5") ? "tele" : "tele_key",
                Music::Unchanged) {
        initScene("OldGuyTalkMoreMovie", clip("AssetOldGuyTalkMoreMovie"));
        // Key 5 shows in his hand only when he gives it.
        if (movieId() == "tele" && mainMovie())
            if (auto* key = mainMovie()->find("held/key")) key->setVisible(false);
    }
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    SceneId leadsTo() const override { return kLeadsTo; }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isReadyEnding, true);
        switchTo(kLeadsTo, "1", movieId());
    }
};

}  // namespace game
