#pragma once
// What every room of the house shares: its clip is "Asset" followed by its class name, its id
// is its class name, it is registered as "scenes.house::" followed by that name, and its exits
// and doors come from the house's exit table (HouseExits.cpp). A room adds what is its own
// (pick-ups, remarks, puzzles) in initRoom.
#include <string>
#include <type_traits>

#include "engine/content/ClipLibrary.h"
#include "game/managers/SceneRegistry.h"
#include "game/scenes/ItemScene.h"
#include "game/scenes/house/HouseExits.h"

namespace game {

template <class Base>  // PlayableScene for a room, ItemScene for a close-up
class HouseRoom : public Base {
public:
    std::string qualifiedName() const override { return SceneRegistry::kHousePackage + this->id(); }

protected:
    HouseRoom(const char* name, std::string roomId) : Base(std::move(roomId)), name_(name) {}
    // Called by the room's own constructor, so that its initRoom is the one that runs.
    void build() { this->initScene(name_, eng::ClipLibrary::shared().createClip("Asset" + std::string(name_))); }
    virtual void initRoom() {}

    void initButtons() override {
        Base::initButtons();
        for (const HouseExit* row : exitsOf(name_)) {
            if constexpr (std::is_base_of_v<ItemScene, Base>)
                if (std::string_view(row->hotspot) == "backBtn") continue;  // the close-up's own way back
            addExit(*this, *row);
        }
        initRoom();
    }

    void sceneBackHandlerFromTable() {
        for (const HouseExit* row : exitsOf(name_))
            if (std::string_view(row->hotspot) == "backBtn") this->leave(row->way);
    }

private:
    const char* name_;
};

// A close-up goes back by the row of its "backBtn" in the exit table.
class HouseCloseUp : public HouseRoom<ItemScene> {
protected:
    using HouseRoom<ItemScene>::HouseRoom;
    void sceneBackHandler() override { sceneBackHandlerFromTable(); }
};

using HouseMainRoom = HouseRoom<PlayableScene>;

}  // namespace game
