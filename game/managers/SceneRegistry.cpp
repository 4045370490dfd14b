#include "game/managers/SceneRegistry.h"

#include "engine/services/Trace.h"
#include "game/movies/AllMovies.h"
#include "game/movies/house/FeatureMovie.h"
#include "game/movies/house/StoryCutscenes.h"
#include "game/scenes/LoadScene.h"
#include "game/scenes/StartScene.h"
#include "game/scenes/house/AllRooms.h"

namespace game {

SceneRegistry& SceneRegistry::getInstance() {
    static SceneRegistry r;
    return r;
}

SceneRegistry::SceneRegistry() { registerGameScenes(*this); }

ScenePtr SceneRegistry::create(const std::string& qualifiedName, const std::string& roomId) const {
    auto it = factories_.find(qualifiedName);
    if (it == factories_.end()) {
        eng::trace("scenes", "no scene called \"", qualifiedName, "\"");
        return nullptr;
    }
    return it->second(roomId);
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

// Every scene the game can enter, by type; the one place a screen is made known.
void registerGameScenes(SceneRegistry& r) {
#define DH_ADD_ROOM(Room) r.addRoom<Room>(Rooms::Room);
    DH_HOUSE_ROOMS(DH_ADD_ROOM)
#undef DH_ADD_ROOM
#define DH_ADD_SCREEN(Screen, package) r.add<Screen>(Scenes::Screen);
    DH_SCREENS(DH_ADD_SCREEN)
#undef DH_ADD_SCREEN
    for (const CutsceneRow& row : storyCutscenes())
        r.add(row.id, [&row](const std::string&) -> ScenePtr { return std::make_shared<StoryCutscene>(row); });
}

std::optional<SceneId> sceneNamed(std::string_view name) {
    for (SceneId id : Rooms::all)
        if (name == id.qualified || name == id.name) return id;
    for (SceneId id : Scenes::all)
        if (name == id.qualified) return id;
    return std::nullopt;
}

bool isHouseRoom(SceneId id) {
    for (SceneId room : Rooms::all)
        if (room == id) return true;
    return false;
}

}  // namespace game
