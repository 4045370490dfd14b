// The rooms' own objects: pick-ups, remarks, what each room shows and on which frame, the two
// keypads, the mirror room with its slot and keyholes, the dog, the box, the old man and the
// telephone. The booted game is driven by taps on the named objects; cutscenes are small
// stand-in screens under their registered names, since only where a room leads is its concern.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <string>
#include <vector>

#include "HouseHarness.h"
#include "TestScenes.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/ItemManager.h"
#include "game/scenes/house/House01_0.h"
#include "game/managers/Inventory.h"

namespace {

const char* const kCutscenes[] = {"HouseUnlockMovie", "KichenBrokenMovie", "OldGuyTalkMovie", "OldGuyTalkMoreMovie",
                                  "ShowPadMovie",     "ShowSlotMovie",     "OpenMirrorMovie", "EndingMovie"};

// The rooms' side of each cutscene switch: stand-ins take the cutscenes' names for the test
// and hand them back to the real cutscenes after it.
struct Rooms : house::House {
    std::map<std::string, game::SceneRegistry::Factory> real;
    Rooms() {
        auto& r = game::SceneRegistry::getInstance();
        for (const char* name : kCutscenes) {
            std::string q = std::string("movies.house::") + name;
            real[q] = r.remove(q);
            r.add(q, [name](const std::string&) { return std::make_shared<testscenes::TestScreen>(name); });
        }
    }
    ~Rooms() {
        auto& r = game::SceneRegistry::getInstance();
        for (auto& [q, f] : real) {
            r.remove(q);
            if (f) r.add(q, std::move(f));
        }
    }
    game::ItemManager& items() { return game::ItemManager::getInstance(); }
    game::Inventory& inventory() { return game::Inventory::getInstance(); }

    // A fresh record and empty hands, then the flags named ("!flag" clears one).
    void fresh(std::initializer_list<const char*> flags = {}) {
        if (items().barState() == game::ItemManager::BarState::Open) items().fold();
        driver.runUntilIdle();  // whatever the last case left moving
        game::GameStatus::reset();
        inventory().itemList.clear();
        inventory().savedItemList.clear();
        for (std::string f : flags) {
            if (f[0] == '!') set(f.substr(1), false);
            else set(f);
        }
    }
    // Enters the room and lets it come to rest, whatever its intro then does.
    void go(const std::string& room, const std::string& in = "1", const std::string& arg = {}) {
        auto scene = game::SceneRegistry::getInstance().create(game::SceneRegistry::kHousePackage + room, arg);
        ASSERT_TRUE(scene);
        driver.runUntilIdle();  // a switch under way ends first
        ASSERT_TRUE(manager().switchDirect(scene, "", in));
        driver.runUntilIdle();
    }
    // Enters the room and stops at the end of its intro, where its lines are still on screen.
    void arrive(const std::string& room, const std::string& in = "1", const std::string& arg = {}) {
        auto scene = game::SceneRegistry::getInstance().create(game::SceneRegistry::kHousePackage + room, arg);
        ASSERT_TRUE(scene);
        driver.runUntilIdle();
        bool in_ = false;
        auto heard = scene->addEventListener(game::VelmontEvent::SCENE_IN, [&](eng::Event&) { in_ = true; });
        ASSERT_TRUE(manager().switchDirect(scene, "", in));
        for (int i = 0; i < 200 && !in_; ++i) driver.frame();
        ASSERT_TRUE(in_);
    }
    eng::DisplayObject* object(const std::string& name) { return shown()->getDisplayItem(name); }
    // On screen: in the room's clip and visible.
    bool present(const std::string& name) {
        auto* o = object(name);
        return o && o->visible() && o->parent();
    }
    int frameOf(const std::string& name) {
        auto* c = dynamic_cast<eng::MovieClip*>(object(name));
        return c ? c->currentFrame() : 0;
    }
    std::vector<std::string> held() { return inventory().itemList; }
    void hold(std::vector<std::string> keys) { inventory().itemList = std::move(keys); }
    // Types the digits one tap each, stopping when the keypad has left.
    void type(const std::string& digits) {
        for (char d : digits) {
            if (current() != "House01_0" && current() != "House32_0") return;
            ASSERT_TRUE(tap(std::string("btn") + d));
        }
    }
};

std::string flagList(std::initializer_list<const char*> flags) {
    std::string s;
    for (auto f : flags) s += std::string(" ") + f;
    return s;
}

// Every pick-up: shown while its flag says it is there; a tap hides it, sets its flag and hands
// its item to the bar, which presents it; the bar closing does not bring it back, and the next
// visit is built without it.
TEST(Rooms, EachPickUpHidesItselfSetsItsFlagPresentsItsItemAndIsGoneNextVisit) {
    struct Case {
        const char* room; const char* in; std::initializer_list<const char*> before; const char* object;
        const char* flag; bool flagAfter; const char* item;
    };
    const Case cases[] = {
        {"House01", "1", {}, "hook", "isHook", true, "hook"},
        {"House04_0", "2", {}, "key", "isKey1", true, "key1"},
        {"House05", "1", {}, "lighter", "isLighter1", true, "lighter1"},
        {"House08_0", "1", {"isDogDown"}, "key", "isKey3", true, "key3"},
        {"House11", "1", {"isDogOut"}, "man", "isStoneMan", true, "stoneman"},
        {"House12", "1", {"!isPlaneOnTree", "isPlaneOnGround"}, "groundplane", "isPlaneOnGround", false, "plane"},
        {"House14_1", "1", {}, "key", "isSilverKey", true, "silverkey"},
        {"House15_0", "1", {}, "key", "isKey2", true, "key2"},
        {"House17_0", "1", {}, "wine", "isWine", true, "wine"},
        {"House17_0", "1", {}, "plate", "isPlate", true, "plate"},
        {"House19_0", "1", {}, "cup", "isCup", true, "cup"},
        {"House20", "1", {}, "key", "isKey4", true, "key4"},
        {"House23", "1", {}, "wire", "isWire", true, "wire"},
        {"House24", "1", {}, "diary", "isDiary", true, "diary"},
        {"House26", "1", {}, "key", "isKey5", true, "key5"},
        {"House32", "1", {"isMirrorDown", "isMirrorOpen"}, "folder", "isFolder", true, "folder"},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + " " + c.object);
        h.fresh(c.before);
        h.hold({"meat"});
        h.go(c.room, c.in);
        ASSERT_TRUE(h.present(c.object));
        ASSERT_TRUE(h.tap(c.object));
        EXPECT_FALSE(h.object(c.object)->visible());
        EXPECT_EQ(h.status().field(c.flag).asBool(), c.flagAfter);
        EXPECT_EQ(h.held(), (std::vector<std::string>{c.item, "meat"}));
        EXPECT_EQ(h.items().newItemId, c.item);
        EXPECT_NE(h.items().barState(), game::ItemManager::BarState::Closed);
        h.driver.runUntilIdle();
        EXPECT_EQ(h.items().barState(), game::ItemManager::BarState::Closed);
        EXPECT_FALSE(h.object(c.object)->visible());
        h.go(c.room, c.in);
        EXPECT_EQ(h.object(c.object), nullptr);
    }

    // The two keys a close-up shows without a condition are reached only while they lie there.
    for (auto [closeUp, key, room, wayIn] : {std::tuple{"House22_0", "isKey0", "House22", "btn02"},
                                            std::tuple{"House28_0", "isKey6", "House28", "btn02"}}) {
        SCOPED_TRACE(closeUp);
        h.fresh();
        h.go(room);
        ASSERT_TRUE(h.tap(wayIn));
        h.driver.runUntilIdle();
        ASSERT_EQ(h.current(), closeUp);
        ASSERT_TRUE(h.tap("key"));
        EXPECT_TRUE(h.status().field(key).asBool());
        h.driver.runUntilIdle();
        h.go(room);
        EXPECT_FALSE(h.present(wayIn));
        EXPECT_FALSE(h.present("key"));
    }

    // An item already held: "item_exist", and the pick-up still goes and still sets its flag.
    h.fresh();
    h.hold({"lighter1"});
    h.go("House05");
    ASSERT_TRUE(h.tap("lighter"));
    EXPECT_EQ(h.subtitle(), h.line("item_exist"));
    EXPECT_FALSE(h.object("lighter")->visible());
    EXPECT_TRUE(h.status().getBool(game::Flags::isLighter1));
    EXPECT_EQ(h.held(), std::vector<std::string>{"lighter1"});
}

// What a room shows, and on which frame, is read from the flags when it is built.
TEST(Rooms, WhatEachRoomShowsFollowsTheFlagsItIsBuiltWith) {
    struct Case {
        const char* room; std::initializer_list<const char*> flags; const char* object; bool shown; int frame;
    };
    const Case cases[] = {
        {"House01", {}, "light", true, 1},
        {"House01", {"isHouseDoorUnlock"}, "light", true, 2},
        {"House01", {}, "doorOpen", false, 0},
        {"House01", {"isHouseDoorUnlock"}, "doorOpen", true, 0},
        {"House02", {}, "doorOpen", false, 0},
        {"House02", {"isHouseDoorUnlock"}, "doorOpen", true, 0},
        {"House04", {}, "man", true, 0},
        {"House04", {"isDogOut"}, "man", false, 0},
        {"House04", {}, "key", true, 0},
        {"House04", {"isKey1"}, "key", false, 0},
        {"House06", {}, "key", true, 0},
        {"House06", {"isKey4"}, "key", false, 0},
        {"House07", {}, "lock1", true, 0},
        {"House07", {}, "lock2", false, 0},
        {"House07", {"isKichenBroken"}, "lock1", false, 0},
        {"House07", {"isKichenBroken"}, "lock2", true, 0},
        {"House07", {"isKey2", "isUnlock2"}, "lock1", false, 0},
        {"House08", {}, "key", false, 0},  // key3 only once the dog is down
        {"House08", {"isDogDown"}, "key", true, 0},
        {"House08", {"isDogDown", "isKey3"}, "key", false, 0},
        {"House11", {}, "man", false, 0},
        {"House11", {"isDogOut", "isStoneMan"}, "man", false, 0},
        {"House12", {}, "paperplane", true, 0},  // a new game: in the tree
        {"House12", {}, "groundplane", false, 0},
        {"House12", {"!isPlaneOnTree", "isPlaneOnGround"}, "paperplane", false, 0},
        {"House12", {"!isPlaneOnTree"}, "groundplane", false, 0},
        {"House12_0", {"!isPlaneOnTree"}, "paperplane", false, 0},
        {"House14", {}, "key", true, 0},
        {"House14", {"isSilverKey"}, "key", false, 0},
        {"House15", {"isKey2"}, "key", false, 0},
        {"House16", {}, "lock", true, 0},
        {"House16", {"isKichenBroken"}, "lock", false, 0},
        {"House16", {"isKey2", "isUnlock2"}, "lock", false, 0},
        {"House14_0", {}, "wire", false, 0},
        {"House14_0", {"isWireUsed"}, "wire", true, 0},
        {"House17", {}, "wine", true, 0},
        {"House17", {"isWine"}, "wine", false, 0},
        {"House18", {}, "bg", true, 1},
        {"House18", {}, "meat", false, 0},
        {"House18", {"isKichenBright"}, "bg", true, 2},
        {"House18", {"isKichenBright"}, "meat", true, 0},
        {"House18", {"isKichenBright", "isDogDown"}, "meat", false, 0},
        {"House19", {}, "cup", true, 0},
        {"House19", {"isCup"}, "cup", true, 0},  // taken to the tap, still on view until filled
        {"House19", {"isWater"}, "cup", false, 0},
        {"House20", {}, "velmont", false, 0},
        {"House32", {}, "switchState", true, 1},  // a new game: the light on
        {"House32", {"!isMirrorLightOn"}, "switchState", true, 2},
        {"House20", {}, "box", false, 0},
        {"House20", {"isAttacked"}, "velmont", true, 0},
        {"House20", {"isAttacked"}, "box", true, 0},
        {"House20", {"isAttacked", "isBox"}, "box", false, 0},
        {"House22", {"isKey0"}, "key", false, 0},
        {"House28", {}, "key", true, 0},
        {"House28", {"isKey6"}, "key", false, 0},
        {"House30", {}, "doc", false, 0},
        {"House30", {"isOldGuyOnBed"}, "doc", true, 0},
        {"House31", {}, "doc", false, 0},
        {"House31", {"isOldGuyShown"}, "doc", true, 0},
        {"House31", {"isOldGuyShown", "isOldGuyOnBed"}, "doc", false, 0},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + " " + c.object + " with" + flagList(c.flags));
        h.fresh(c.flags);
        h.go(c.room);
        EXPECT_EQ(h.present(c.object), c.shown);
        if (c.frame) {
            EXPECT_EQ(h.frameOf(c.object), c.frame);
        }
    }
}

// The remarks: a tap says the line, nothing else changes.
TEST(Rooms, RemarksSayTheirLines) {
    struct Case {
        const char* room; std::initializer_list<const char*> flags; const char* object; const char* line;
    };
    const Case cases[] = {
        {"House04", {}, "man", "man_window"},
        {"House06", {}, "key", "key_out"},
        {"House12_0", {}, "paperplane", "plane"},
        {"House13", {}, "doghomebtn", "dog"},
        {"House13", {"isDogOut"}, "dog", "dog_block"},
        {"House13", {"isDogOut", "isDogDown"}, "dog1", "dog_sleep"},
        {"House20", {"isAttacked"}, "velmont", "deadman"},
        {"House22_0", {}, "towel", "towel"},
        {"House27", {}, "btn03", "fall_from"},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + " " + c.object);
        h.fresh(c.flags);
        h.go(c.room);
        auto before = h.status().fields();
        ASSERT_TRUE(h.tap(c.object));
        EXPECT_EQ(h.subtitle(), h.line(c.line));
        EXPECT_EQ(h.current(), c.room);
        EXPECT_EQ(h.status().fields(), before);
        EXPECT_TRUE(h.held().empty());
    }
    // Once the dog is out its house has nothing more to say.
    h.fresh({"isDogOut"});
    h.go("House13");
    h.driver.advanceMs(20000);
    ASSERT_TRUE(h.tap("doghomebtn"));
    EXPECT_EQ(h.subtitle(), "");
}

// The house door's keypad compares the whole entry as text after every digit.
TEST(Rooms, TheHouseDoorKeypad) {
    struct Case {
        const char* what; const char* password; const char* typed; bool opens; size_t enteredAfter;
    };
    const Case cases[] = {
        {"the password", "318862", "318862", true, 6},
        {"a leading zero typed", "042719", "042719", true, 6},
        {"a leading zero left out", "042719", "42719", false, 5},
        {"seven digits, the first six right: opens at the sixth", "318862", "3188620", true, 6},
        {"a wrong digit first, then the password", "318862", "5318862", false, 7},
        {"the password twice over", "318862", "318862318862", true, 6},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.fresh();
        h.status().set(game::Flags::pswdOnPaper, c.password);
        h.go("House01_0");
        auto keypad = std::dynamic_pointer_cast<game::House01_0>(h.shown());
        ASSERT_TRUE(keypad);
        h.type(c.typed);
        for (char d : std::string(c.typed).substr(c.enteredAfter)) h.tap(std::string("btn") + d);  // not taken
        EXPECT_EQ(keypad->entered(), std::string(c.typed).substr(0, c.enteredAfter));
        EXPECT_EQ(h.current(), c.opens ? "HouseUnlockMovie" : "House01_0");
        if (c.opens) {
            EXPECT_EQ(keypad->mainMovie()->currentLabel(), "OUTRO1");
        }
    }

    // Each press blinks the lamp from its frame 2; a wrong digit is not shown and not cleared:
    // only leaving and coming back gives a fresh entry.
    h.fresh();
    h.status().set(game::Flags::pswdOnPaper, "318862");
    h.go("House01_0");
    h.driver.advanceFrames(10);
    ASSERT_TRUE(h.tap("btn5"));
    auto* lamp = dynamic_cast<eng::MovieClip*>(h.object("light"));
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->currentFrame(), 2);
    EXPECT_TRUE(lamp->isPlaying());
    EXPECT_EQ(h.subtitle(), "");
    h.type("318862");
    EXPECT_EQ(h.current(), "House01_0");
    ASSERT_TRUE(h.tap("backBtn"));
    h.driver.runUntilIdle();
    ASSERT_EQ(h.current(), "House01");
    ASSERT_TRUE(h.tap("lockbtn"));
    h.driver.runUntilIdle();
    ASSERT_EQ(h.current(), "House01_0");
    h.type("318862");
    EXPECT_EQ(h.current(), "HouseUnlockMovie");
}

// The release of the dog locks the house door again: the lamp goes red, the keypad is reached
// again and the same password opens it. Before, with the door open, the lock leads nowhere.
TEST(Rooms, AfterTheDogsReleaseTheSamePasswordOpensTheHouseDoorAgain) {
    Rooms h;
    h.fresh({"isHouseDoorUnlock"});
    std::string password = h.status().pswdOnPaper();
    ASSERT_EQ(password.size(), 6u);
    h.go("House01");
    EXPECT_EQ(h.frameOf("light"), 2);
    ASSERT_TRUE(h.tap("lockbtn"));
    EXPECT_EQ(h.current(), "House01");

    // What the release leaves behind.
    h.set("isHouseDoorUnlock", false);
    h.set("isFrontDoorBroken");
    h.set("isDogOut");
    h.go("House01");
    EXPECT_EQ(h.frameOf("light"), 1);
    ASSERT_TRUE(h.tap("door1Btn"));
    EXPECT_EQ(h.subtitle(), h.line("door_lock"));
    ASSERT_TRUE(h.tap("lockbtn"));
    h.driver.runUntilIdle();
    ASSERT_EQ(h.current(), "House01_0");
    h.type(password);
    EXPECT_EQ(h.current(), "HouseUnlockMovie");

    // The front door, from both sides, whether or not it had been unlocked before.
    for (bool unlockedBefore : {false, true}) {
        h.set("isFrontDoorUnlock", unlockedBefore);
        for (auto [room, door] : {std::pair{"House03", "doorBtn01"}, std::pair{"House11", "doorBtn"}}) {
            SCOPED_TRACE(std::string(room) + (unlockedBefore ? ", unlocked before" : ""));
            h.go(room);
            ASSERT_TRUE(h.tap(door));
            EXPECT_EQ(h.subtitle(), h.line("cannot_open"));
            EXPECT_EQ(h.current(), room);
        }
    }
}

// The pad behind the mirror is the same keypad on the diary's code, with two lamps.
TEST(Rooms, ThePadOpensTheSlotOnTheDiarysCode) {
    Rooms h;
    h.fresh({"isMirrorDown"});
    h.go("House32_0");
    h.type("4205139");
    EXPECT_EQ(h.frameOf("light"), 2);
    EXPECT_EQ(h.frameOf("light2"), 2);
    EXPECT_EQ(h.current(), "House32_0");
    h.type("7");
    EXPECT_EQ(h.current(), "ShowSlotMovie");

    h.fresh({"isMirrorDown"});
    h.go("House32_0");
    h.type("042051397");  // one wrong digit spoils the visit
    EXPECT_EQ(h.current(), "House32_0");
}

// The mirror room shows each stage of its puzzle, read from the flags when it is built.
TEST(Rooms, TheMirrorRoomShowsEachStageOfItsPuzzle) {
    const std::vector<std::string> all = {"shadow", "mirup", "mirdown", "pad",    "light2",    "slot",
                                          "colorlight", "inside", "folder", "mirrorbtn", "padbtn"};
    struct Case {
        const char* what; std::initializer_list<const char*> flags; std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a new game", {}, {"mirup"}},
        {"a new game, dark", {"!isMirrorLightOn"}, {"shadow", "mirup"}},
        {"mirror down", {"isMirrorDown"}, {"mirdown", "pad", "mirrorbtn", "padbtn"}},
        {"mirror down, dark: no way to the pad or the keyholes", {"isMirrorDown", "!isMirrorLightOn"},
         {"shadow", "mirdown", "pad", "light2"}},
        {"slot open", {"isMirrorDown", "isSlotShown"}, {"mirdown", "slot", "mirrorbtn", "padbtn"}},
        {"slot open, dark", {"isMirrorDown", "isSlotShown", "!isMirrorLightOn"}, {"shadow", "mirdown", "slot", "padbtn"}},
        {"stone man in, dark", {"isMirrorDown", "isSlotShown", "isStoneManIn", "!isMirrorLightOn"},
         {"shadow", "mirdown", "slot", "colorlight", "mirrorbtn", "padbtn"}},
        {"stone man in, lit", {"isMirrorDown", "isSlotShown", "isStoneManIn"}, {"mirdown", "slot", "mirrorbtn", "padbtn"}},
        {"mirror open", {"isMirrorDown", "isSlotShown", "isStoneManIn", "isMirrorOpen"}, {"mirdown", "inside", "folder"}},
        {"mirror open, dark", {"isMirrorDown", "isSlotShown", "isStoneManIn", "isMirrorOpen", "!isMirrorLightOn"},
         {"shadow", "mirdown", "inside", "folder"}},
        {"mirror open, folder taken", {"isMirrorDown", "isSlotShown", "isStoneManIn", "isMirrorOpen", "isFolder"},
         {"mirdown", "inside"}},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.fresh(c.flags);
        h.go("House32");
        for (auto& o : all) EXPECT_EQ(h.present(o), std::count(c.shown.begin(), c.shown.end(), o) > 0) << o;
    }

    // Placed keys show on their values with the light on, not in the dark, and never once the
    // mirror is open.
    for (auto [lit, open] : {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(lit ? "lit" : "dark") + (open ? ", open" : ""));
        h.fresh({"isMirrorDown", "isSlotShown", "isStoneManIn"});
        h.set("isMirrorLightOn", lit);
        h.set("isMirrorOpen", open);
        h.status().set(game::Flags::keyArray, game::StatusValue::List{6, {}, "3", "", {}, {}, 7});
        h.go("House32");
        bool keysShown = lit && !open;
        EXPECT_EQ(h.present("key000"), keysShown);
        EXPECT_EQ(h.present("key002"), keysShown);
        EXPECT_EQ(h.present("key006"), keysShown);
        for (auto empty : {"key001", "key003", "key004", "key005"}) EXPECT_FALSE(h.present(empty)) << empty;
        if (keysShown) {
            EXPECT_EQ(h.frameOf("key000"), 6);
            EXPECT_EQ(h.frameOf("key002"), 3);
            EXPECT_EQ(h.frameOf("key006"), 7);
        }
    }
}

// The light switch and the mirror: the switch toggles the light and shows the room anew; the
// mirror in place lowers by its cutscene.
TEST(Rooms, TheLightSwitchAndTheMirror) {
    Rooms h;
    h.fresh();
    EXPECT_TRUE(h.status().getBool(game::Flags::isMirrorLightOn));  // lit in a new game
    h.go("House32");
    for (bool litAfter : {false, true}) {
        auto before = h.shown();
        ASSERT_TRUE(h.tap("clickBtn"));
        EXPECT_EQ(h.status().getBool(game::Flags::isMirrorLightOn), litAfter);
        EXPECT_EQ(before->mainMovie()->currentLabel(), "OUTRO1");
        h.driver.runUntilIdle();
        ASSERT_EQ(h.current(), "House32");
        EXPECT_NE(h.shown(), before);
        EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), "INTRO1");
        EXPECT_EQ(h.present("shadow"), !litAfter);
        EXPECT_EQ(h.frameOf("switchState"), litAfter ? 1 : 2) << "the rocker shows which way it is";
    }
    ASSERT_TRUE(h.tap("mirup"));
    EXPECT_EQ(h.current(), "ShowPadMovie");
    EXPECT_FALSE(h.status().getBool(game::Flags::isMirrorDown));  // the cutscene's to set
}

// The slot frame rule in the mirror room and the slot close-up, and what the close-up says.
TEST(Rooms, TheSlotStandsOnItsFrameRuleAndTheCloseUpSaysSo) {
    struct Case {
        bool lit, manIn; int frame; const char* line; bool beams;
    };
    const Case cases[] = {
        {true, false, 1, "slot_empty_light", false},
        {false, false, 2, "slot_empty", false},
        {true, true, 3, nullptr, false},
        {false, true, 4, "slot_fill", true},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.lit ? "lit" : "dark") + (c.manIn ? ", stone man in" : ", empty"));
        h.fresh({"isMirrorDown", "isSlotShown"});
        h.set("isMirrorLightOn", c.lit);
        h.set("isStoneManIn", c.manIn);
        h.go("House32");
        EXPECT_EQ(h.frameOf("slot"), c.frame);
        h.arrive("House32_2");
        EXPECT_EQ(h.frameOf("slot"), c.frame);
        EXPECT_EQ(h.frameOf("bg"), c.lit ? 1 : 2);
        EXPECT_EQ(h.present("colorlight"), c.beams);
        EXPECT_EQ(h.subtitle(), c.line ? h.line(c.line) : "");
    }
}

// The keyholes show the row the record holds: a slot value as a number, or as its text after a
// saved game was read back, an empty slot unset or as the empty text.
TEST(Rooms, TheKeyholesShowTheRowOfTheRecord) {
    struct Case {
        const char* what; bool lit, manIn; const char* arg; bool keysShown, beams, holesOffered; int bg;
        const char* line; bool lineStays;
    };
    const Case cases[] = {
        {"lit", true, true, "", true, false, false, 1, "keyholes", false},
        {"lit, a key to place", true, true, "use_key", true, false, true, 1, "use_key", true},
        {"dark, stone man in", false, true, "", false, true, false, 2, "keyholes_light", false},
        {"dark, no stone man", false, false, "", false, false, false, 2, "keyholes_light", false},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.fresh({"isMirrorDown", "isSlotShown"});
        h.set("isMirrorLightOn", c.lit);
        h.set("isStoneManIn", c.manIn);
        h.status().set(game::Flags::keyArray, game::StatusValue::List{4, "7", {}, "", 1, {}, {}});
        h.arrive("House32_1", "1", c.arg);
        EXPECT_EQ(h.frameOf("bg"), c.bg);
        EXPECT_EQ(h.present("colorlight"), c.beams);
        for (int i = 0; i < 7; ++i) {
            bool filled = i == 0 || i == 1 || i == 4;
            EXPECT_EQ(h.present("key00" + std::to_string(i)), filled && c.keysShown) << i;
            EXPECT_EQ(h.present("btn" + std::to_string(i)), !filled && c.holesOffered) << i;
        }
        if (c.keysShown) {
            EXPECT_EQ(h.frameOf("key000"), 4);
            EXPECT_EQ(h.frameOf("key001"), 7);
            EXPECT_EQ(h.frameOf("key004"), 1);
        }
        EXPECT_EQ(h.subtitle(), h.line(c.line));
        h.driver.advanceMs(20000);
        EXPECT_EQ(h.subtitle(), c.lineStays ? h.line(c.line) : "");
    }
}

// Placing keys: each goes in at the keyhole tapped and leaves the hand; a row that is not the
// order shows the close-up anew by its short segments with every key still in; the key that
// completes the order opens the mirror.
TEST(Rooms, KeysPlacedInTheKeyholesKeepTheirPlacesUntilTheOrderOpensTheMirror) {
    // The keyhole order, 4726153, by keys: keyhole i wants the key of slot value order[i].
    const char* const keyOfValue[] = {"", "key0", "key1", "key2", "key3", "key5", "key4", "key6"};
    const std::string order = "4726153";
    Rooms h;
    for (bool rightOrder : {false, true}) {
        SCOPED_TRACE(rightOrder ? "the right order" : "keyholes 0 and 1 swapped");
        std::string row = order;
        if (!rightOrder) std::swap(row[0], row[1]);
        h.fresh({"isMirrorDown", "isSlotShown", "isStoneManIn"});
        for (int v = 1; v <= 7; ++v) h.inventory().itemList.push_back(keyOfValue[v]);
        for (int i = 0; i < 7; ++i) {
            int v = row[i] - '0';
            // What using the key in the item bar does: its slot value chosen, the close-up with "use_key".
            h.status().set(game::Flags::selectedKey, v);
            h.go("House32_1", "1", "use_key");
            auto placing = h.shown();
            ASSERT_TRUE(h.tap("btn" + std::to_string(i)));
            EXPECT_FALSE(game::Inventory::getInstance().hasItem(keyOfValue[v]));
            EXPECT_EQ(h.status().get(game::Flags::keyArray).asList()[i].asNumber(), v);
            bool opens = rightOrder && i == 6;
            if (opens) {
                EXPECT_EQ(h.current(), "OpenMirrorMovie");
                EXPECT_EQ(placing->mainMovie()->currentLabel(), "OUTRO1");
                break;
            }
            ASSERT_EQ(h.current(), "House32_1");
            EXPECT_EQ(placing->mainMovie()->currentLabel(), "OUTRO2");
            h.driver.runUntilIdle();
            EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), "INTRO2");
            EXPECT_EQ(h.shown()->roomId(), "");
            for (int j = 0; j < 7; ++j) EXPECT_EQ(h.present("btn" + std::to_string(j)), false) << j;
            for (int j = 0; j <= i; ++j) EXPECT_EQ(h.frameOf("key00" + std::to_string(j)), row[j] - '0') << j;
        }
        EXPECT_TRUE(h.held().empty());
        EXPECT_FALSE(h.status().getBool(game::Flags::isMirrorOpen));  // the cutscene's to set
    }
}

// Taking a key out: it comes back to the hand by its slot value, and the empty keyholes of the
// same visit take no key any more. A key no longer in hand does not go in.
TEST(Rooms, AKeyTakenOutComesBackAndEndsThePlacingOfThisVisit) {
    Rooms h;
    h.fresh({"isMirrorDown", "isSlotShown", "isStoneManIn"});
    h.status().set(game::Flags::keyArray, game::StatusValue::List{{}, "6", {}, {}, {}, {}, {}});
    h.status().set(game::Flags::selectedKey, 4);
    h.hold({"key3"});
    h.go("House32_1", "1", "use_key");
    ASSERT_TRUE(h.tap("key001"));
    EXPECT_FALSE(h.object("key001")->visible());
    EXPECT_EQ(h.held(), (std::vector<std::string>{"key4", "key3"}));  // slot value 6 is key4
    EXPECT_EQ(h.items().newItemId, "key4");
    EXPECT_EQ(h.status().get(game::Flags::keyArray).asList(), game::StatusValue::List(7));
    h.driver.runUntilIdle();
    ASSERT_TRUE(h.tap("btn0"));
    EXPECT_EQ(h.current(), "House32_1");
    EXPECT_EQ(h.status().get(game::Flags::keyArray).asList(), game::StatusValue::List(7));
    EXPECT_EQ(h.held(), (std::vector<std::string>{"key4", "key3"}));

    h.fresh({"isMirrorDown", "isSlotShown", "isStoneManIn"});
    h.status().set(game::Flags::selectedKey, 4);  // key3, dropped since
    h.go("House32_1", "1", "use_key");
    ASSERT_TRUE(h.tap("btn0"));
    EXPECT_EQ(h.status().get(game::Flags::keyArray).asList(), game::StatusValue::List(7));
    EXPECT_EQ(h.current(), "House32_1");
}

// The yard: the inner picture follows the dog, the dog barks from frame 2 after every intro,
// and the way to the drive is missing while the dog is out and awake.
TEST(Rooms, TheDogInTheYard) {
    struct Case {
        std::initializer_list<const char*> flags; int yard; bool dog, asleep, wayOut;
    };
    const Case cases[] = {
        {{}, 1, false, false, true},
        {{"isDogOut"}, 2, true, false, false},
        {{"isDogOut", "isDogDown"}, 2, false, true, true},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(flagList(c.flags));
        h.fresh(c.flags);
        for (const char* in : {"1", "2", "3"}) {
            h.arrive("House13", in);
            EXPECT_EQ(h.frameOf("bg"), c.yard);
            EXPECT_EQ(h.present("dog"), c.dog);
            EXPECT_EQ(h.present("dog1"), c.asleep);
            EXPECT_EQ(h.present("btn01"), c.wayOut);
            if (c.dog) {
                auto* dog = dynamic_cast<eng::MovieClip*>(h.object("dog"));
                EXPECT_EQ(dog->currentFrame(), 2) << "intro " << in;
                EXPECT_TRUE(dog->isPlaying());
            }
        }
    }
}

// The box gives back what the attack took, after whatever has been found since, and opens the bar.
TEST(Rooms, TheBoxGivesTheBelongingsBackAfterWhatWasFoundSince) {
    Rooms h;
    h.fresh({"isAttacked", "isKey4"});
    h.inventory().savedItemList = {"hook", "key4", "cup"};
    h.hold({"wire", "diary"});  // found between the wake-up and the box
    h.go("House20");
    ASSERT_TRUE(h.present("box"));
    ASSERT_TRUE(h.tap("box"));
    EXPECT_FALSE(h.object("box")->visible());
    EXPECT_TRUE(h.status().getBool(game::Flags::isBox));
    EXPECT_EQ(h.held(), (std::vector<std::string>{"wire", "diary", "hook", "key4", "cup"}));
    EXPECT_TRUE(h.inventory().savedItemList.empty());
    h.driver.advanceFrames(24);
    EXPECT_EQ(h.items().barState(), game::ItemManager::BarState::Open);
    h.items().fold();
    h.go("House20");
    EXPECT_EQ(h.object("box"), nullptr);
    EXPECT_TRUE(h.present("velmont"));
}

// Only the first arrival in House14 after the attack opens the bar on the empty hands.
TEST(Rooms, WakingUpOpensTheEmptyBarOnce) {
    struct Case {
        std::initializer_list<const char*> flags; const char* in; bool opens;
    };
    const Case cases[] = {
        {{}, "1", false},
        {{"isKey2"}, "3", false},
        {{"isAttacked"}, "2", true},
        {{"isAttacked", "isWakeUp"}, "2", false},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(flagList(c.flags));
        h.fresh(c.flags);
        h.arrive("House14", c.in);
        EXPECT_EQ(h.items().barState() != game::ItemManager::BarState::Closed, c.opens);
        if (c.opens) {
            EXPECT_TRUE(h.status().getBool(game::Flags::isWakeUp));
            h.driver.advanceFrames(24);
            EXPECT_EQ(h.items().barState(), game::ItemManager::BarState::Open);
            EXPECT_EQ(h.subtitle(), h.line("no_item"));
        }
    }
}

// Actions at the end of an intro: the kitchen breaks on the first entry with the lighter, the
// dark kitchen says so, the cup comes back full, the old man is found, key5 is handed over.
TEST(Rooms, WhatRoomsDoWhenTheirIntroEnds) {
    struct Case {
        const char* what; const char* room; const char* in; const char* arg; std::initializer_list<const char*> flags;
        std::vector<std::string> heldBefore; const char* line; const char* leadsTo; const char* sets;
        std::vector<std::string> heldAfter;
    };
    const Case cases[] = {
        {"kitchen, no lighter ever", "House17", "2", "", {}, {}, nullptr, nullptr, nullptr, {}},
        {"kitchen, the lighter found", "House17", "1", "", {"isLighter1"}, {}, nullptr, "KichenBrokenMovie", nullptr, {}},
        {"kitchen, broken already", "House17", "3", "", {"isLighter1", "isKichenBroken"}, {}, nullptr, nullptr, nullptr, {}},
        {"dark kitchen", "House18", "1", "", {}, {}, "too_dark", nullptr, nullptr, {}},
        {"lit kitchen", "House18", "2", "", {"isKichenBright"}, {}, nullptr, nullptr, nullptr, {}},
        {"the cup filled", "House19_0", "1", "water", {"isCup"}, {}, nullptr, nullptr, "isWater", {"cup_water"}},
        {"the cup close-up", "House19_0", "1", "", {"isCup"}, {}, nullptr, nullptr, nullptr, {}},
        {"the old man found", "House31", "1", "", {"isOldGuyShown"}, {}, "oldguy1", nullptr, nullptr, {}},
        {"the old man in bed", "House31", "2", "", {"isOldGuyShown", "isOldGuyOnBed"}, {}, nullptr, nullptr, nullptr, {}},
        {"after the last talk, key5 handed over", "House30", "1", "tele_key", {"isReadyEnding"}, {"wire"}, nullptr,
         nullptr, nullptr, {"key5", "wire"}},
        {"continued with key5 in hand", "House30", "1", "tele_key", {"isReadyEnding"}, {"key5"}, "item_exist", nullptr,
         nullptr, {"key5"}},
        {"after the last talk, door 5 open", "House30", "1", "tele", {"isReadyEnding"}, {}, nullptr, nullptr, nullptr, {}},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.fresh(c.flags);
        h.hold(c.heldBefore);
        h.arrive(c.room, c.in, c.arg);
        EXPECT_EQ(h.current(), c.leadsTo ? c.leadsTo : c.room);
        if (c.line) {
            EXPECT_EQ(h.subtitle(), h.line(c.line));
        } else if (c.heldAfter == c.heldBefore) {
            EXPECT_EQ(h.subtitle(), "");
        }
        if (c.sets) {
            EXPECT_TRUE(h.status().field(c.sets).asBool());
        }
        EXPECT_EQ(h.held(), c.heldAfter);
    }
}

// The steak stays in place; it is not taken again while a dish made of it is held.
TEST(Rooms, TheSteakRule) {
    struct Case {
        std::vector<std::string> held; bool added; bool itemExist;
    };
    const Case cases[] = {
        {{}, true, false},
        {{"meat"}, false, true},
        {{"meat_plate"}, false, true},
        {{"meat_plate_wine"}, false, true},
        {{"plate", "wine"}, true, false},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.held.empty() ? "empty hands" : c.held[0]);
        h.fresh({"isKichenBright"});
        h.hold(c.held);
        h.go("House18");
        ASSERT_TRUE(h.tap("meat"));
        EXPECT_TRUE(h.present("meat"));
        EXPECT_EQ(h.inventory().hasItem("meat"), c.added || c.held == std::vector<std::string>{"meat"});
        EXPECT_EQ(h.held().size(), c.held.size() + (c.added ? 1 : 0));
        if (c.itemExist) {
            EXPECT_EQ(h.subtitle(), h.line("item_exist"));
        }
    }
}

// The old man in bed: each tap is a talk, the last one once he has had water and folder.
TEST(Rooms, TalkingToTheOldMan) {
    struct Case {
        std::initializer_list<const char*> flags; const char* talk;
    };
    const Case cases[] = {
        {{}, "OldGuyTalkMovie"},
        {{"isWaterRequest", "isWaterUsed"}, "OldGuyTalkMovie"},
        {{"isWaterUsed", "isFolderRequest", "isFolderUsed"}, "OldGuyTalkMoreMovie"},
        {{"isWaterUsed", "isFolderUsed", "isReadyEnding"}, "OldGuyTalkMoreMovie"},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(flagList(c.flags));
        h.fresh(c.flags);
        h.set("isOldGuyOnBed");
        h.go("House30");
        ASSERT_TRUE(h.tap("doc"));
        EXPECT_EQ(h.current(), c.talk);
        EXPECT_EQ(h.shown()->roomId(), "");
    }
}

// The telephone: without the wire it is dead, with it but before the old man's last talk
// there is nobody to call, with both the ending begins.
TEST(Rooms, TheTelephone) {
    struct Case {
        std::initializer_list<const char*> flags; const char* onArrival; const char* onTap; const char* leadsTo;
    };
    const Case cases[] = {
        {{}, "wire_need", "wire_need", nullptr},
        {{"isReadyEnding"}, "wire_need", "wire_need", nullptr},
        {{"isWireUsed"}, "wire_eq", "wire_eq", nullptr},
        {{"isWireUsed", "isReadyEnding"}, "wire_eq", nullptr, "EndingMovie"},
    };
    Rooms h;
    for (auto& c : cases) {
        SCOPED_TRACE(flagList(c.flags));
        h.fresh(c.flags);
        h.arrive("House14_0");
        EXPECT_EQ(h.subtitle(), h.line(c.onArrival));
        h.driver.advanceMs(20000);
        ASSERT_TRUE(h.tap("phone_btn"));
        EXPECT_EQ(h.current(), c.leadsTo ? c.leadsTo : "House14_0");
        if (c.onTap) {
            EXPECT_EQ(h.subtitle(), h.line(c.onTap));
        }
        // The fitted wire is drawn to the socket, and a tap on it is the telephone's.
        if (h.present("wire") && c.onTap) {
            h.driver.advanceMs(20000);
            ASSERT_TRUE(h.tap("wire"));
            EXPECT_EQ(h.subtitle(), h.line(c.onTap));
        }
    }
}

// A subtitle line is only read: while the keyholes' "use_key" line stays on screen, the item
// button and the way back take taps at their centres, where a player aims.
TEST(Rooms, ASubtitleLineLeavesTheButtonsUnderItTheirTaps) {
    Rooms h;
    auto centre = [&](eng::DisplayObject* o) {
        eng::Rect b = o->getBounds(&h.driver.stage());
        return eng::Point{b.x + b.width / 2, b.y + b.height / 2};
    };
    h.fresh({"isStoneManIn"});
    h.go("House32_1", "1", "use_key");
    ASSERT_EQ(h.subtitle(), h.line("use_key"));
    eng::DisplayObject* button = h.items().itemButton();
    ASSERT_TRUE(button);
    eng::Point p = centre(button);
    h.driver.tap(p.x, p.y);
    h.driver.runUntilIdle();
    EXPECT_EQ(h.items().barState(), game::ItemManager::BarState::Open) << "the item button at " << p.x << ", " << p.y;

    h.fresh({"isStoneManIn"});
    h.go("House32_1", "1", "use_key");
    ASSERT_EQ(h.subtitle(), h.line("use_key"));
    p = centre(h.object("backBtn"));
    h.driver.tap(p.x, p.y);
    h.driver.runUntilIdle();
    EXPECT_EQ(h.current(), "House32") << "the way back at " << p.x << ", " << p.y;
}

// The plane glowing in the tree is a way to its close-up, as the arrow beside it is.
TEST(Rooms, ThePlaneInTheTreeLeadsToItsCloseUp) {
    Rooms h;
    h.fresh();
    h.go("House12");
    ASSERT_TRUE(h.present("paperplane"));
    ASSERT_TRUE(h.tap("paperplane"));
    h.driver.runUntilIdle();
    EXPECT_EQ(h.current(), "House12_0");
}

// Door 2's padlock comes off with the tap that unlocks the door, not at the next visit.
TEST(Rooms, TheTapThatUnlocksDoor2TakesItsPadlockOff) {
    Rooms h;
    h.fresh({"isKey2"});
    h.go("House07");
    ASSERT_TRUE(h.present("lock1"));
    ASSERT_TRUE(h.tap("doorbtn02"));
    EXPECT_EQ(h.subtitle(), h.line("unlock_door"));
    EXPECT_FALSE(h.present("lock1"));
    EXPECT_EQ(h.current(), "House07");

    h.fresh();  // without the key the tap leaves the padlock on
    h.go("House07");
    ASSERT_TRUE(h.tap("doorbtn02"));
    EXPECT_EQ(h.subtitle(), h.line("door_lock"));
    EXPECT_TRUE(h.present("lock1"));
}

}  // namespace
