#pragma once
// From the name a scene records in the progress record back to its constructor, so that a
// saved game can build the same screen again.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "game/Scene.h"
#include "game/managers/SceneIds.h"

namespace game {

class SceneRegistry {
public:
    using Factory = std::function<ScenePtr(const std::string& roomId)>;
    static SceneRegistry& getInstance();

    // The package of the house's rooms: "scenes.house::House01".
    static constexpr const char* kHousePackage = "scenes.house::";

    void add(const std::string& qualifiedName, Factory f) { factories_[qualifiedName] = std::move(f); }
    void add(SceneId id, Factory f) { add(id.qualifiedName(), std::move(f)); }
    // A screen by its type, under its id.
    template <class T>
    void add(SceneId id) {
        add(id, [](const std::string& roomId) -> ScenePtr {
            if constexpr (std::is_constructible_v<T, std::string>) return std::make_shared<T>(roomId);
            else return std::make_shared<T>();
        });
    }
    // A room of the house by its type: made with its id and entry argument, then built.
    template <class T>
    void addRoom(SceneId id) {
        add(id, [id](const std::string& roomId) -> ScenePtr {
            auto room = std::make_shared<T>(id, roomId);
            room->build();
            return room;
        });
    }
    bool has(const std::string& qualifiedName) const { return factories_.count(qualifiedName) > 0; }
    bool has(SceneId id) const { return has(id.qualifiedName()); }
    // Takes a name out and gives back what built it (empty when it was not there), so that a
    // stand-in can take a screen's place for a while and give it back.
    Factory remove(const std::string& qualifiedName) {
        auto node = factories_.extract(qualifiedName);
        return node ? std::move(node.mapped()) : Factory{};
    }
    // A new scene of that class with the entry argument, or null for an unknown name.
    ScenePtr create(const std::string& qualifiedName, const std::string& roomId = {}) const;
    ScenePtr create(SceneId id, const std::string& roomId = {}) const { return create(id.qualifiedName(), roomId); }
    std::vector<std::string> names() const;

private:
    SceneRegistry();
    std::map<std::string, Factory> factories_;
};

// Adds every screen the scene manager can enter; the registry calls it once.
void registerGameScenes(SceneRegistry& registry);

}  // namespace game
