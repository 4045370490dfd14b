#pragma once
// ShowSlotMovie: The pad takes its code and the slot opens. Its clip reports the end of its intro twice.
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"

namespace game {

class ShowSlotMovie final : public Movie {
public:
    static constexpr const char* kQualifiedName = "movies.house::ShowSlotMovie";
    ShowSlotMovie() : Movie({}, Music::FadesOut) { initScene("ShowSlotMovie", clip("AssetShowSlotMovie")); }
    std::string qualifiedName() const override { return kQualifiedName; }

protected:
    void next() override {
        Movie::next();
        status().set(Flags::isSlotShown, true);
        switchTo(std::string(SceneRegistry::kHousePackage) + "House32_2", "1");
    }
};

}  // namespace game
