// The house: the room graph walked by its exits, the locked doors, the doors without keys and
// the way out of every room at a restart. Every test drives the booted game through taps.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "HouseHarness.h"
#include "game/managers/Inventory.h"
#include "game/scenes/house/HouseExits.h"

using house::House;

namespace {

// The tests' own tables of the house, written apart from the game's, name the same exits and
// the same rooms: a row or a room missing on either side fails here.
TEST(House, TheTestTablesAndTheGamesTablesAgreeBothWays) {
    auto line = [](std::string_view from, std::string_view hotspot, const game::Way& w) {
        return std::string(from) + " " + std::string(hotspot) + " " + std::string(w.to.name) + " " + w.out + " " + w.in;
    };
    std::set<std::string> game, tests;
    for (const game::HouseExit& row : game::houseExits()) {
        if (!row.way.to) continue;  // a door that never opens leads nowhere
        game.insert(line(row.from.name, row.hotspot, row.way));
        if (row.leads.otherwise) game.insert(line(row.from.name, row.hotspot, *row.leads.otherwise));
    }
    for (auto& r : house::exitTable()) tests.insert(r.from + " " + r.hotspot + " " + r.to + " " + r.out + " " + r.in);
    EXPECT_EQ(tests, game);

    std::set<std::string> rooms, laidOut;
    for (game::SceneId id : game::Rooms::all) rooms.insert(std::string(id.name));
    for (auto& [room, layout] : house::roomLayouts()) laidOut.insert(room);
    EXPECT_EQ(laidOut, rooms);
}

// From House01, with the flags each exit needs, every exit leads where the table says, by the
// outro and intro it says, and every room of the house is reached this way.
TEST(House, TheRoomGraphWalkedByItsExitsReachesEveryRoom) {
    House h;
    auto rows = house::exitTable();
    std::map<std::string, std::string> reachedBy = {{"House01", ""}};  // room -> an intro that enters it
    std::deque<std::string> queue = {"House01"};
    int exitsTaken = 0;
    while (!queue.empty()) {
        std::string room = queue.front();
        queue.pop_front();
        for (auto& r : rows) {
            if (r.from != room) continue;
            SCOPED_TRACE(r.from + " " + r.hotspot + " -> " + r.to);
            game::GameStatus::reset();
            for (auto& f : r.needs) h.set(f);
            ASSERT_TRUE(h.enter(room, reachedBy[room]));
            auto leaving = h.shown();
            house::TraceCapture traces;
            ASSERT_TRUE(h.tap(r.hotspot));
            ASSERT_EQ(h.current(), r.to);
            EXPECT_EQ(leaving->mainMovie()->currentLabel(), "OUTRO" + r.out);
            h.driver.runUntilIdle();
            ASSERT_EQ(h.shown()->id(), r.to);
            EXPECT_TRUE(h.shown()->stage());
            EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), "INTRO" + r.in);
            EXPECT_EQ(h.status().getText(game::Flags::currentSceneInId), r.in);
            EXPECT_EQ(h.status().getText(game::Flags::currentSceneId), "scenes.house::" + r.to);
            EXPECT_TRUE(traces.lines.empty()) << traces.joined();
            ++exitsTaken;
            if (!reachedBy.count(r.to)) {
                reachedBy[r.to] = r.in;
                queue.push_back(r.to);
            }
        }
    }
    EXPECT_EQ(exitsTaken, int(rows.size()));
    EXPECT_EQ(reachedBy.size(), std::size(game::Rooms::all));  // every registered room
}

// The locked-door rule over every locked door: "door_lock" without the key; with it, one tap
// unlocks and stays; the next passes; open on a later visit and after the record has been
// written out and read back into a fresh one.
TEST(House, EveryLockedDoorOpensOnTheSecondTapAfterItsKeyAndStaysOpen) {
    struct Door {
        const char* room; const char* in; const char* hotspot; const char* key; const char* unlock; const char* to;
    };
    const Door doors[] = {
        {"House03", "1", "doorBtn02", "isKey0", "isUnlock0", "House04"},
        {"House06", "1", "doorBtn", "isKey1", "isUnlock1", "House14"},
        {"House07", "1", "doorbtn02", "isKey2", "isUnlock2", "House16"},
        {"House07", "1", "doorbtn01", "isKey3", "isUnlock3", "House19"},
        {"House09", "1", "doorbtn01", "isKey5", "isUnlock5", "House23"},
        {"House10", "1", "doorbtn01", "isKey6", "isUnlock6", "House29"},
        {"House14", "1", "doorbtn02", "isSilverKey", "isSilverUnlock", "House15"},
    };
    House h;
    for (auto& d : doors) {
        SCOPED_TRACE(std::string(d.room) + " " + d.hotspot);
        game::GameStatus::reset();
        h.set("isHiddenShown");  // door 1's cutscene on the way has been seen (tested with the cutscenes)
        ASSERT_TRUE(h.enter(d.room, d.in));
        ASSERT_TRUE(h.tap(d.hotspot));
        EXPECT_EQ(h.subtitle(), h.line("door_lock"));
        EXPECT_EQ(h.current(), d.room);
        EXPECT_FALSE(h.status().field(d.unlock).asBool());

        h.set(d.key);  // the key was picked up somewhere
        ASSERT_TRUE(h.tap(d.hotspot));
        EXPECT_EQ(h.subtitle(), h.line("unlock_door"));
        EXPECT_EQ(h.current(), d.room);
        EXPECT_TRUE(h.status().field(d.unlock).asBool());
        ASSERT_TRUE(h.tap(d.hotspot));
        EXPECT_EQ(h.current(), d.to);
        h.driver.runUntilIdle();

        // The record written out and read back into a fresh one, then a new visit: one tap.
        auto saved = h.status().fields();
        game::GameStatus::reset();
        for (auto& [name, value] : saved) h.status().setField(name, value);
        ASSERT_TRUE(h.enter(d.room, d.in));
        ASSERT_TRUE(h.tap(d.hotspot));
        EXPECT_EQ(h.current(), d.to);
        h.driver.runUntilIdle();
    }
}

// Door 4 tests in its own order; the inventory matters, and only before the key flag passes.
TEST(House, Door4TestsInItsOrder) {
    struct Case {
        const char* what; bool key4, unlock4, attacked, holdsKey4; const char* line; bool unlocks; const char* to;
    };
    const Case cases[] = {
        {"no key flag, key in hand", false, false, true, true, "door_lock", false, "House09"},
        {"unlocked", true, true, false, false, nullptr, false, "House24"},
        {"after the attack, key in hand", true, false, true, true, "unlock_door", true, "House09"},
        {"after the attack, key taken away", true, false, true, false, "door_lock", false, "House09"},
        {"before the attack: the attack plays instead", true, false, false, true, nullptr, false, "BeAttackMovie"},
    };
    House h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameStatus::reset();
        game::Inventory::getInstance().itemList.clear();
        h.status().set(game::Flags::isKey[4], c.key4);
        h.status().set(game::Flags::isUnlock[4], c.unlock4);
        h.status().set(game::Flags::isAttacked, c.attacked);
        if (c.holdsKey4) game::Inventory::getInstance().itemList.insert(game::Inventory::getInstance().itemList.begin(), "key4");
        ASSERT_TRUE(h.enter("House09", "1"));
        ASSERT_TRUE(h.tap("doorbtn02"));
        EXPECT_EQ(h.current(), c.to);
        if (c.line) {
            EXPECT_EQ(h.subtitle(), h.line(c.line));
        }
        EXPECT_EQ(h.status().getBool(game::Flags::isUnlock[4]), c.unlock4 || c.unlocks);
        h.driver.runUntilIdle();
    }
}

// The doors without keys, and door 2 from both sides: a table of flag states and what one tap
// does (a line and staying, or passing), and what it leaves set.
TEST(House, DoorsWithoutKeysAndDoor2FromBothSides) {
    struct Case {
        const char* room; const char* hotspot; std::vector<const char*> flags; const char* line; const char* to;
        const char* setsFlag;
    };
    const std::vector<Case> cases = {
        {"House01", "door1Btn", {}, "door_lock", nullptr, nullptr},
        {"House01", "door1Btn", {"isHouseDoorUnlock"}, nullptr, "House02", nullptr},
        {"House02", "door1Btn", {}, "door_lock", nullptr, nullptr},
        {"House02", "door1Btn", {"isHouseDoorUnlock"}, nullptr, "House01", nullptr},
        {"House03", "doorBtn01", {}, "unlock_door", nullptr, "isFrontDoorUnlock"},
        {"House03", "doorBtn01", {"isFrontDoorUnlock"}, nullptr, "House11", nullptr},
        {"House03", "doorBtn01", {"isFrontDoorUnlock", "isFrontDoorBroken"}, "cannot_open", nullptr, nullptr},
        {"House03", "doorBtn01", {"isFrontDoorBroken"}, "cannot_open", nullptr, nullptr},
        {"House11", "doorBtn", {}, "door_lock", nullptr, nullptr},
        {"House11", "doorBtn", {"isFrontDoorUnlock"}, nullptr, "House03", nullptr},
        {"House11", "doorBtn", {"isFrontDoorUnlock", "isFrontDoorBroken"}, "cannot_open", nullptr, nullptr},
        {"House17", "doorBtn", {}, "unlock_door", nullptr, "isKichenUnlock"},
        {"House17", "doorBtn", {"isKichenUnlock"}, nullptr, "House13", nullptr},
        {"House13", "doorBtn", {}, "door_lock", nullptr, nullptr},
        {"House13", "doorBtn", {"isKichenUnlock"}, nullptr, "House17", nullptr},
        {"House07", "doorbtn02", {"isKey2", "isUnlock2"}, nullptr, "House16", nullptr},
        {"House07", "doorbtn02", {"isKey2", "isUnlock2", "isKichenBroken"}, "cannot_open", nullptr, nullptr},
        {"House07", "doorbtn02", {"isKey2", "isKichenBroken"}, "cannot_open", nullptr, nullptr},
        {"House16", "doorBtn", {}, nullptr, "House07", nullptr},
        {"House16", "doorBtn", {"isKichenBroken"}, "cannot_open", nullptr, nullptr},
    };
    House h;
    for (auto& c : cases) {
        std::string flags;
        for (auto f : c.flags) flags += std::string(" ") + f;
        SCOPED_TRACE(std::string(c.room) + " " + c.hotspot + " with" + flags);
        game::GameStatus::reset();
        for (auto f : c.flags) h.set(f);
        ASSERT_TRUE(h.enter(c.room, "1"));
        ASSERT_TRUE(h.tap(c.hotspot));
        EXPECT_EQ(h.current(), c.to ? c.to : c.room);
        if (c.line) {
            EXPECT_EQ(h.subtitle(), h.line(c.line));
        }
        if (c.setsFlag) {
            EXPECT_TRUE(h.status().field(c.setsFlag).asBool());
        }
        h.driver.runUntilIdle();
    }
    // The front door is unlocked from inside only: tapping it outside never unlocks it.
    game::GameStatus::reset();
    ASSERT_TRUE(h.enter("House11", "1"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.tap("doorBtn"));
    EXPECT_FALSE(h.status().getBool(game::Flags::isFrontDoorUnlock));
    EXPECT_EQ(h.current(), "House11");
}

TEST(House, House10sSecondDoorNeverOpens) {
    House h;
    for (auto& [name, value] : h.status().fields())
        if (value.isBool()) h.status().setField(name, true);  // whatever has been found
    game::Inventory::getInstance().itemList.insert(game::Inventory::getInstance().itemList.begin(), "key6");
    ASSERT_TRUE(h.enter("House10", "1"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.tap("doorbtn02"));
        EXPECT_EQ(h.subtitle(), h.line("door_lock"));
        EXPECT_EQ(h.current(), "House10");
        h.driver.advanceFrames(2);
    }
}

// A restart leaves any room with the empty outro id: the room plays from frame 17, which lies in
// its first outro, reports its end, and the loader follows.
TEST(House, EveryRoomLeavesForTheLoaderFromFrame17) {
    House h;
    for (auto& [room, layout] : house::roomLayouts()) {
        SCOPED_TRACE(room);
        std::string in = room == "House04_0" ? "2" : "1";
        ASSERT_TRUE(h.enter(room, in));
        auto leaving = h.shown();
        ASSERT_TRUE(h.manager().switchDirect(std::make_shared<game::LoadScene>()));
        EXPECT_EQ(leaving->mainMovie()->currentFrame(), 17);
        EXPECT_EQ(leaving->mainMovie()->currentLabel().rfind("OUTRO", 0), 0u);
        h.driver.runUntilIdle();
        EXPECT_EQ(leaving->parent(), nullptr);
        ASSERT_EQ(h.current(), "LoadScene");
        EXPECT_TRUE(h.shown()->stage());
        EXPECT_TRUE(h.shown()->visible());
    }
}

// A new game: the language is chosen on the loader, "New Game" on the title, and the house
// begins at House01, by its short plain intro.
TEST(House, ANewGameBeginsAtHouse01ByItsPlainIntro) {
    House h;
    ASSERT_TRUE(h.driver.tapPath("enBtn"));
    EXPECT_EQ(h.current(), "StartScene");
    h.driver.runUntilIdle();
    ASSERT_TRUE(h.driver.tapPath("newbtn"));
    EXPECT_EQ(h.current(), "IntroductionMovie");
    h.driver.runUntilIdle();
    ASSERT_TRUE(h.driver.tapPath("skipBtn"));  // the letter read
    EXPECT_EQ(h.current(), "House01");
    h.driver.runUntilIdle();
    EXPECT_EQ(h.status().language, "en");
    ASSERT_TRUE(h.shown()->stage());
    EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), "INTRO");
    EXPECT_EQ(h.shown()->mainMovie()->currentFrame(), 3);
    EXPECT_TRUE(h.tap("btn01"));  // and the house can be walked
    EXPECT_EQ(h.current(), "House13");
}

}  // namespace
