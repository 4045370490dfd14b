#pragma once
// A room or close-up: registered hotspots with click handlers, visibility decided by the
// progress flags when the room is built, and the buttons hidden while the screen changes.
//
// Rooms say what their hotspots do with a few helpers, one line per hotspot:
//   exit("btn01", {Rooms::House02, "1", "2"});                      // always leads on
//   exit("btn02", {Rooms::House04_0, "2", "2"}, !s.getBool(Flags::isKey[1]));   // shown while …
//   lockedDoor("doorBtn02", Flags::isKey[0], Flags::isUnlock[0], {Rooms::House04, "2", "1"});
//   door("door1Btn", doors::houseDoor, {Rooms::House02, "2", "1"});  // a door without a key
//   pickUp("hook", Flags::isHook, "hook", !s.getBool(Flags::isHook));
//   remark("paperplane", "plane");
#include <functional>
#include <string>
#include <vector>

#include "game/Scene.h"
#include "game/managers/Flags.h"
#include "game/managers/SceneIds.h"

namespace game {

class GameStatus;
struct HouseExit;

// Where a tap leads: a scene, the outro id of this scene, the intro id of the next, its entry
// argument. A way to no scene leads nowhere.
struct Way {
    SceneId to;
    std::string out;
    std::string in;
    std::string roomId = {};
};

// What a tap on a door does: pass through it, or stay and hear a line (none when empty).
struct DoorAnswer {
    bool pass = false;
    std::string line;
};
// A door's rule: reads the flags at the tap and may write them (an unlock).
using DoorRule = std::function<DoorAnswer(GameStatus&)>;
// A condition on the progress flags, read at the tap.
using Condition = std::function<bool(const GameStatus&)>;

class PlayableScene : public Scene {
public:
    using Handler = std::function<void()>;
    using Scene::Scene;

    void hideArrows() override;
    void showArrows() override;
    // Every room of the game stands in the house, with the item bar and the house's music.
    bool keepsItemBar() const override { return true; }
    bool countsPlayTime() const override { return true; }
    std::string musicAfterIntro() const override { return "house"; }

    struct Registered {
        std::shared_ptr<eng::DisplayObject> object;
        eng::ScopedConnection click;
    };
    const std::vector<Registered>& registeredObject() const { return registeredObject_; }

    // Leaves this scene for the way's target; false when the scene manager refused or the
    // target has no registered scene.
    bool leave(const Way& way);

    // What a room declares with the helpers while it is built, for a tool that shows a room's
    // facts: the pick-ups (hotspot, item, flag) and the remarks (hotspot, text key).
    struct Declared {
        struct PickUp {
            std::string hotspot, item;
            std::string_view flag;
        };
        std::vector<PickUp> pickUps;
        std::vector<std::pair<std::string, std::string>> remarks;
    };
    // Set while a tool builds a room; null in the game.
    static Declared* declared;

    // The inventory, as rooms use it.
    static bool newItem(const std::string& key);
    static bool hasItem(const std::string& key);
    static void loadItem();
    static void expand();

protected:
    // Looks the object up inside "bg"; attaches the handler (if any) as its tap handler and
    // registers it; shows it or not; a hidden one is taken out of the clip unless removal is
    // false. Answers the object; null when "bg" has no such child or it was taken out.
    eng::DisplayObject* initItem(const std::string& name, Handler handler = nullptr, bool visible = true,
                                 bool remove = true);

    // An exit: shown or not when the room is built; a tap takes it, or, with a condition,
    // takes it while the condition holds and does nothing otherwise.
    eng::DisplayObject* exit(const std::string& name, Way way, bool shown = true, Condition leadsOn = nullptr);
    // A locked door: "door_lock" until the key flag is set, then one tap sets the unlock flag
    // and says "unlock_door", and from then on it leads on.
    eng::DisplayObject* lockedDoor(const std::string& name, Field key, Field unlock, Way way);
    // A door with a rule of its own (doors without keys, door 4, a door that never opens).
    eng::DisplayObject* door(const std::string& name, DoorRule rule, Way way);
    // A pick-up: a tap hides it, sets its flag and hands its item key to the inventory.
    eng::DisplayObject* pickUp(const std::string& name, Field flag, std::string itemKey, bool shown = true);
    // A remark: a tap shows a subtitle line by its text key.
    eng::DisplayObject* remark(const std::string& name, std::string textKey, bool shown = true);

    void removedHandler() override;
    void introFinished() override;

private:
    friend void addExit(PlayableScene& room, const HouseExit& row);
    std::vector<Registered> registeredObject_;
};

// The locked-door rule on a key flag and an unlock flag.
DoorAnswer lockedDoorRule(GameStatus& s, Field key, Field unlock);

}  // namespace game
