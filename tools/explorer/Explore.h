#pragma once
// The game played headless by a program: a fresh game booted to a room, the actions a player
// can take on the screen at rest, the state identified by its canonical key, and the
// checks that hold on every screen. The explorer (a search over every reachable state), the
// monkey (random input for a long time) and the soak (the story played over and over) are
// built on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/headless/FakeHttpService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/services/Services.h"
#include "engine/services/Store.h"
#include "game/Main.h"

namespace explore {

// One game from its root on a headless stage, with stores in memory.
class Session {
public:
    explicit Session(uint32_t seed = 1);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    eng::HeadlessDriver& driver() { return *driver_; }

    // The game booted on an empty store, on its loader: where the story's route starts.
    void bootLoader() { boot(""); }
    // Loader → title in English → "New Game" → the letter skipped: House01 at rest.
    bool newGame();
    // Loader → title → "Continue Game" on the given save string.
    bool continueFrom(const std::string& save);
    // Runs frames until nothing moves; notes when the credits were on screen meanwhile.
    void settle(int maxFrames = 24 * 240);
    bool creditsSeen() const { return creditsSeen_; }
    void clearCredits() { creditsSeen_ = false; }
    // Notes the screen after a frame run from outside (the credits when they show).
    void watch();

    // The scene shown, "" for none.
    std::string scene() const;
    // The save string of the record now.
    static std::string saveString();

    // The explored state: the smallest description that decides what the player can do and see
    // next (see canonicalKey in Explore.cpp for what it leaves out and why).
    std::string canonicalKey() { return canonicalKey(keysAsideOutside); }
    // With keysAside false, where the keys are (held or in the keyholes) stays in everywhere.
    std::string canonicalKey(bool keysAside);
    bool keysAsideOutside = true;
    // The state at rest as a save string with the item lists in one fixed order: taken in a
    // room at rest with the bar closed, it is all that restore needs.
    static std::string snapshot();
    // Brings the game to a snapshot without replaying anything: the record and the item lists
    // from it, and its room built anew and entered as Continue enters it. False when the game
    // is not at rest in a room with the bar closed, or the snapshot does not load.
    bool restore(const std::string& snapshot);
    // Whether the game rests where a snapshot restores it: a room, the bar closed, no switch
    // running, a keypad with nothing typed.
    bool atAnchor() const;
    // Runs after every boot, before the first frame: a test breaks the game here on purpose.
    std::function<void()> afterBoot;

    // The broken invariants of the screen now, one line each (empty when all hold).
    std::vector<std::string> invariants();

    // The actions a player can take here, by a name that finds the same object again after a
    // restore; and doing one (false when it no longer reaches anything). An action may be a
    // move through the item bar, its taps joined by kThen: they are tapped in turn, and the bar
    // is closed with its button after them if it is still open.
    std::vector<std::string> actions(bool inBar);
    bool act(const std::string& action);
    static constexpr const char* kThen = " > ";
    static constexpr const char* kBarButton = "obj:main/items/itemClip/itemBtn";
    static std::vector<std::string> taps(const std::string& action);
    // Offered as the second item of a mix: only the partners the combination rules accept and
    // the first one they refuse, which stands for every refusal (a refused mix leaves the
    // record, the items and the screen as they were). False offers every item held.
    bool onePartnerRefused = true;
    // The record's fields and the items, held and set aside: the part of the key the bar can
    // change.
    static std::string recordAndItems(bool keysAside = true);
    bool barClosed() const;
    bool inRoom() const;

private:
    void boot(const std::string& save);
    bool toTitle();

    std::shared_ptr<eng::SilentAudioService> audio_;
    std::shared_ptr<eng::MemoryStoreService> stores_;
    std::shared_ptr<eng::FakeHttpService> http_;
    eng::Services previous_;
    std::unique_ptr<eng::HeadlessDriver> driver_;
    std::shared_ptr<game::Main> main_;
    uint32_t seed_;
    bool creditsSeen_ = false;
    std::string lastEntry_;  // scene and intro id last checked for its entrance
};

// Every tappable object of the stage by a descriptive name ("link:use", "obj:House01/bg/hook",
// "obj:main/items/itemClip/itemBtn"), with a point a tap reaches it at. An object of a room is
// named from the room: the room's id, then the path inside its clip.
struct Target {
    std::string name;
    double x = 0, y = 0;
    // An item of the strip out of view: the strip is scrolled to it before the tap, as a
    // player scrolls it, so that every item held is there to tap whatever the strip's order.
    eng::DisplayObject* offView = nullptr;
};
// With a name, only the target of that name.
std::vector<Target> targets(eng::Stage& stage, const std::string* only = nullptr);

// A point of the story's route where Continue picks the game up: a room at rest with the item
// bar closed, at every mark of the route and every change of room.
struct SavePoint {
    std::string name;   // the mark, or the room entered
    std::string scene;  // the room
    std::string save;   // the save string there
};
// Plays the story's route (in English) from the loader in this session, keeping its save
// points when asked. False, with the reason, when a step cannot be done or the credits never
// showed on the way.
bool playRoute(Session& s, std::vector<SavePoint>* points, std::string* error = nullptr);

}  // namespace explore
