#pragma once
// What every room of the house shares: its clip is "Asset" followed by its class name, its id
// is its class name, it is registered as "scenes.house::" followed by that name, and its exits
// and doors come from the house's exit table (HouseExits.cpp). A room adds what is its own
// (pick-ups, remarks, what is shown and on which frame, puzzles) in initRoom, from the flags
// as they are when it is built, and what it does once its intro has played in introEnded.
#include <string>
#include <type_traits>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/ItemScene.h"
#include "game/scenes/house/HouseExits.h"

namespace game {

template <class Base>  // PlayableScene for a room, ItemScene for a close-up
class HouseRoom : public Base {
public:
    std::string qualifiedName() const override { return SceneRegistry::kHousePackage + this->id(); }

protected:
    using Handler = typename Base::Handler;
    // Where the story's cutscenes are registered.
    static constexpr const char* kMoviePackage = "movies.house::";

    HouseRoom(const char* name, std::string roomId) : Base(std::move(roomId)), name_(name) {}
    // Called by the room's own constructor, so that its initRoom is the one that runs.
    void build() { this->initScene(name_, eng::ClipLibrary::shared().createClip("Asset" + std::string(name_))); }
    virtual void initRoom() {}
    // After the intro has played and the buttons are back.
    virtual void introEnded() {}

    static GameStatus& status() { return GameStatus::getInstance(); }
    static bool is(Field f) { return status().getBool(f); }
    static void say(const std::string& textKey, bool hidesItself = true) {
        TextContentManager::getInstance().updateDiaSubtitle(textKey, hidesItself);
    }
    // An object that is only shown or not.
    eng::DisplayObject* display(const std::string& name, bool shown) { return this->initItem(name, nullptr, shown); }
    // A clip that, when shown, stands on the given frame.
    eng::MovieClip* standing(const std::string& name, int frame, bool shown = true, Handler tap = nullptr) {
        auto* clip = dynamic_cast<eng::MovieClip*>(this->initItem(name, std::move(tap), shown));
        if (clip) clip->gotoAndStop(frame);
        return clip;
    }
    // Plays a story cutscene by its registered name, leaving by this room's outro; stays where
    // it is (and says so in the trace) while the game has no cutscene of that name.
    bool playCutscene(const std::string& movie, const std::string& out) {
        std::string name = kMoviePackage + movie;
        if (!SceneRegistry::getInstance().has(name)) {
            eng::trace("rooms", this->id(), ": no cutscene \"", name, "\" to play; staying");
            return false;
        }
        return this->leave({name, out, ""});
    }
    // A drawing that leads where one of the room's exits leads: a tap on it takes that exit's way.
    void leadsAs(const std::string& name, std::string_view exitHotspot, bool shown) {
        for (const HouseExit* row : exitsOf(name_))
            if (row->hotspot == exitHotspot) {
                this->initItem(name, [this, way = row->way] { this->leave(way); }, shown);
                return;
            }
        eng::trace("rooms", this->id(), ": no exit \"", exitHotspot, "\" for \"", name, "\" to lead as");
    }
        // A new visit of this same room, to show what a tap has changed.
    bool reenter(const std::string& out, const std::string& in, const std::string& roomId = {}) {
        return this->leave({name_, out, in, roomId});
    }

    void introFinished() override {
        Base::introFinished();
        introEnded();
    }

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
