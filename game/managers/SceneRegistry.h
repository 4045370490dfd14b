#pragma once
// From the name a scene records in the progress record back to its constructor, so that a
// saved game can build the same screen again.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/Scene.h"

namespace game {

class SceneRegistry {
public:
    using Factory = std::function<ScenePtr(const std::string& roomId)>;
    static SceneRegistry& getInstance();

    void add(const std::string& qualifiedName, Factory f) { factories_[qualifiedName] = std::move(f); }
    bool has(const std::string& qualifiedName) const { return factories_.count(qualifiedName) > 0; }
    // A new scene of that class with the entry argument, or null for an unknown name.
    ScenePtr create(const std::string& qualifiedName, const std::string& roomId = {}) const;
    std::vector<std::string> names() const;

private:
    SceneRegistry();
    std::map<std::string, Factory> factories_;
};

// Adds every screen the scene manager can enter; the registry calls it once.
void registerGameScenes(SceneRegistry& registry);

}  // namespace game
