#include "game/managers/SceneRegistry.h"

#include "engine/services/Trace.h"
#include "game/scenes/LoadScene.h"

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

void registerGameScenes(SceneRegistry& r) {
    r.add(LoadScene::kQualifiedName, [](const std::string&) { return std::make_shared<LoadScene>(); });
}

}  // namespace game
