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
#include "tools/explorer/Explore.h"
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
    // the fields that multiply the records. The bar is browsed within a move: no state is in it.
    const auto& c = r.census;
    EXPECT_EQ(c.atRest + c.inBar + c.offRoom, r.states);
    EXPECT_EQ(c.inBar, 0);
    EXPECT_EQ(r.restStates, r.states);
    EXPECT_EQ(c.roomStates.size(), r.rooms.size());
    EXPECT_LE(c.records, c.recordsAndItems);
    auto room = std::find_if(c.fieldFactor.begin(), c.fieldFactor.end(),
                             [](auto& f) { return f.first == game::Flags::currentSceneId.name; });
    ASSERT_NE(room, c.fieldFactor.end());
    EXPECT_GT(room->second, 1.5);
}

// The search's cuts leave out nothing that can be reached: with every screen of the open bar a
// state of its own and every item offered as a mix's second one, it finds the same rooms at
// rest with the same records and items, and the same (no) dead ends.
TEST(Explorer, TheBarBrowsedInOneMoveReachesWhatItsScreensOneByOneReach) {
    auto cut = explore::exhaustiveSearch(toTheHouseDoor());
    auto o = toTheHouseDoor();
    o.barStates = o.everyPartner = true;
    auto whole = explore::exhaustiveSearch(o);
    ASSERT_TRUE(cut.exhausted && whole.exhausted);
    EXPECT_GT(whole.states, 2 * cut.states);
    EXPECT_EQ(cut.restStates, whole.restStates);
    EXPECT_EQ(cut.restDigest, whole.restDigest);
    EXPECT_EQ(cut.deadEndCount, whole.deadEndCount);
    EXPECT_EQ(cut.rooms, whole.rooms);
    EXPECT_TRUE(cut.faults.empty() && whole.faults.empty());
}

// One refused partner stands for every refusal: a mix the rules refuse, confirmed, leaves the
// record, the items and the bar's screen as they were before the partner was tapped.
TEST(Explorer, ARefusedMixLeavesTheRecordTheItemsAndTheScreenAsTheyWere) {
    const std::string strip = "obj:main/items/itemClip/navigation/strip/";
    struct Mix {
        const char* first;
        const char* second;
    };
    // Of two types, of a type and of none.
    for (Mix m : {Mix{"meat", "wine"}, Mix{"wine", "plate"}, Mix{"meat_plate", "meat"}, Mix{"plate", "diary"},
                  Mix{"wine", "hook"}}) {
        SCOPED_TRACE(std::string(m.first) + " with " + m.second);
        explore::Session s;
        ASSERT_TRUE(s.newGame());
        for (const char* k : {m.first, m.second, "cup"}) game::Inventory::getInstance().addItem(k);
        ASSERT_TRUE(game::ItemManager::combinedKey(m.first, m.second).empty());
        ASSERT_TRUE(s.act(explore::Session::kBarButton));
        ASSERT_TRUE(s.act(strip + m.first));
        ASSERT_TRUE(s.act("link:combine"));
        const std::string before = s.canonicalKey();
        ASSERT_TRUE(s.act(strip + m.second));
        EXPECT_NE(s.canonicalKey().find("|asks:"), std::string::npos);
        ASSERT_TRUE(s.act("link:confirm"));
        EXPECT_EQ(s.canonicalKey(), before);
        auto held = game::Inventory::getInstance().itemList;
        EXPECT_EQ(held.size(), 3u);
    }
}

TEST(Explorer, AHintThatLeadsAwayFromTheNearestWayOnIsCountedAsNotBringingTheCreditsCloser) {
    auto o = toTheHouseDoor();
    // The fault: before the hook is taken, the hint sends the player round the side of the house,
    // where nothing is done without it: standing there leaves the door farther off, not closer.
    o.hint = [] {
        auto f = game::HintManager::facts();
        return f.room == "House01" && !f.flag("isHook") ? 0 : -2;
    };
    o.done = [] { return game::HintManager::facts().room == "House11" ? uint64_t(1) : uint64_t(0); };
    auto r = explore::exhaustiveSearch(o);
    EXPECT_TRUE(r.exhausted);
    EXPECT_GT(r.hintsNotCloser, 0);
    EXPECT_EQ(r.hintFaultCount, 0);
    ASSERT_FALSE(r.hintFaults.empty());
    EXPECT_NE(r.hintFaults.front().find("leaves the credits"), std::string::npos) << r.hintFaults.front();
    EXPECT_NE(r.hintFaults.front().find("in House01;"), std::string::npos) << r.hintFaults.front();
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
