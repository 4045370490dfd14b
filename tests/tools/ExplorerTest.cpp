// The exhaustive search on the first part of the story (up to the open house door): the game as
// it is has no dead end there, and the same game broken on purpose (the hook used beside the
// house is taken for nothing) has one, reported with the shortest way into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/managers/GameStatus.h"
#include "game/managers/HintManager.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SceneManager.h"
#include "tools/explorer/Search.h"

namespace {

explore::SearchOptions toTheHouseDoor() {
    explore::SearchOptions o;
    o.threads = 2;
    o.maxSeconds = 600;  // far above what it needs; a search it stops fails the test
    o.goal = [] { return game::GameStatus::getInstance().getBool(game::Flags::isHouseDoorUnlock); };
    o.hint = [] { return game::HintManager::stepFor(game::HintManager::facts()); };
    o.done = [] { return game::HintManager::doneSteps(game::HintManager::facts()); };
    return o;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Explorer, TheStoryUpToTheHouseDoorHasNoDeadEndAndRightHints) {
    auto o = toTheHouseDoor();
    o.census = true;
    auto r = explore::exhaustiveSearch(o);
    EXPECT_TRUE(r.exhausted);
    EXPECT_EQ(r.deadEndCount, 0);
    EXPECT_TRUE(r.faults.empty()) << r.faults.front();
    EXPECT_FALSE(r.toCredits.empty());
    EXPECT_GT(r.hintsChecked, 0);
    EXPECT_EQ(r.hintFaultCount, 0) << (r.hintFaults.empty() ? "" : r.hintFaults.front());
    for (const char* room : {"House01", "House01_0", "House11", "House12", "House12_0"})
        EXPECT_NE(std::find(r.rooms.begin(), r.rooms.end(), room), r.rooms.end()) << room;
    // The census counts every state once, in its room; the room the player stands in is one of
    // the fields that multiply the records.
    const auto& c = r.census;
    EXPECT_EQ(c.atRest + c.inBar + c.offRoom, r.states);
    EXPECT_GT(c.inBar, 0);
    EXPECT_EQ(c.roomStates.size(), r.rooms.size());
    EXPECT_LE(c.records, c.recordsAndItems);
    auto room = std::find_if(c.fieldFactor.begin(), c.fieldFactor.end(),
                             [](auto& f) { return f.first == game::Flags::currentSceneId.name; });
    ASSERT_NE(room, c.fieldFactor.end());
    EXPECT_GT(room->second, 1.5);
}

TEST(Explorer, AHookTakenForNothingIsADeadEndFoundWithTheShortestWayIn) {
    auto o = toTheHouseDoor();
    o.hint = nullptr;
    // The fault: used round the side of the house, where it should only be refused, the hook
    // goes for nothing; the plane can never come down then.
    o.tamper = [] {
        auto& items = game::ItemManager::getInstance();
        auto rule = items.useItemRule;
        items.useItemRule = [rule](const std::string& key) {
            auto id = game::SceneManager::getInstance().currentSceneId().value_or("");
            if (key == "hook" && id == "House11") {
                game::Inventory::getInstance().removeItem("hook");
                return;
            }
            if (rule) rule(key);
        };
    };
    auto r = explore::exhaustiveSearch(o);
    EXPECT_TRUE(r.exhausted);
    ASSERT_GT(r.deadEndCount, 0);
    ASSERT_FALSE(r.deadEnds.empty());
    // The nearest dead end is that use of the hook, reached the shortest way: the hook, round
    // the house, the bar, the hook, "use".
    const auto& way = r.deadEnds.front().way;
    ASSERT_EQ(way.size(), 5u);
    EXPECT_TRUE(endsWith(way[0], "bg/hook")) << way[0];
    EXPECT_TRUE(endsWith(way[1], "bg/btn02")) << way[1];
    EXPECT_TRUE(endsWith(way[3], "strip/hook")) << way[3];
    EXPECT_EQ(way[4], "link:use");
    EXPECT_EQ(r.deadEnds.front().state, "in House11");
}

}  // namespace
