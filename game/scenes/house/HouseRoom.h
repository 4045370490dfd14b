#pragma once
// What every room of the house shares: its clip is "Asset" followed by its name, its id is its
// name, it is registered under its SceneId (the list in SceneIds.h), and its exits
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
    HouseRoom(SceneId id, std::string roomId) : Base(std::move(roomId)), sceneId_(id) {}
    std::string qualifiedName() const override { return sceneId_.qualifiedName(); }
    SceneId sceneId() const { return sceneId_; }

    // The registry calls it once the room is made, so that the room's own initRoom is the one
    // that runs.
    void build() {
        std::string name(sceneId_.name);
        this->initScene(name, eng::ClipLibrary::shared().createClip("Asset" + name));
    }

protected:
    using Handler = typename Base::Handler;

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
    // Plays a story cutscene, leaving by this room's outro; stays where it is (and says so in
    // the trace) while the game has no cutscene registered under that id.
    bool playCutscene(SceneId movie, const std::string& out) {
        if (!SceneRegistry::getInstance().has(movie)) {
            eng::trace("rooms", this->id(), ": no cutscene \"", movie.qualified, "\" to play; staying");
            return false;
        }
        return this->leave({movie, out, ""});
    }
    // A drawing that leads where one of the room's exits leads: a tap on it takes that exit's way.
    void leadsAs(const std::string& name, std::string_view exitHotspot, bool shown) {
        for (const HouseExit* row : exitsOf(sceneId_))
            if (row->hotspot == exitHotspot) {
                this->initItem(name, [this, way = row->way] { this->leave(way); }, shown);
                return;
            }
        eng::trace("rooms", this->id(), ": no exit \"", exitHotspot, "\" for \"", name, "\" to lead as");
    }
    // A new visit of this same room, to show what a tap has changed.
    bool reenter(const std::string& out, const std::string& in, const std::string& roomId = {}) {
        return this->leave({sceneId_, out, in, roomId});
    }

    void introFinished() override {
        Base::introFinished();
        introEnded();
    }

    void initButtons() override {
        Base::initButtons();
        for (const HouseExit* row : exitsOf(sceneId_)) {
            if constexpr (std::is_base_of_v<ItemScene, Base>)
                if (std::string_view(row->hotspot) == "backBtn") continue;  // the close-up's own way back
            addExit(*this, *row);
        }
        initRoom();
    }

    void sceneBackHandlerFromTable() {
        for (const HouseExit* row : exitsOf(sceneId_))
            if (std::string_view(row->hotspot) == "backBtn") this->leave(row->way);
    }

private:
    SceneId sceneId_;
};

// A close-up goes back by the row of its "backBtn" in the exit table.
class HouseCloseUp : public HouseRoom<ItemScene> {
protected:
    using HouseRoom<ItemScene>::HouseRoom;
    void sceneBackHandler() override { sceneBackHandlerFromTable(); }
};

using HouseMainRoom = HouseRoom<PlayableScene>;

}  // namespace game
