// Hints: the conditions of the story's table, the lines in both languages, and the two ways to
// ask (the title's "Game Hint" for the saved game, the open bar's "Help" for the game under way),
// each a nudge first and the answer on the second tap.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/managers/HintManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/navigation/BarHelp.h"
#include "game/scenes/StartScene.h"
#include "game/managers/TextContentManager.h"
#include "GameHarness.h"

namespace {

// Builds the facts that a hint condition is tested against, without a booted game or a record: a
// flag is true exactly when its name is in the set.
game::HintFacts factsOf(std::set<std::string> flags, std::vector<std::string> items = {}) {
    game::HintFacts f;
    // The set is captured by value because the lambda outlives this call inside the returned
    // facts; a reference would dangle.
    f.flag = [flags](std::string_view n) { return flags.count(std::string(n)) > 0; };
    f.items = std::move(items);
    return f;
}

// A plain name reads a flag, ! negates it, and item: looks in the item list instead of the flags.
// The rows for a|b&c show that b counts when c is there too and is not enough alone. An empty
// condition never holds, even with flags set.
TEST(Hints, ConditionsReadFlagsNegationsItemsAlternativesAndConjunctions) {
    struct Case {
        const char* condition;
        std::set<std::string> flags;
        std::vector<std::string> items;
        bool holds;
    } cases[] = {
        {"isHook", {"isHook"}, {}, true},
        {"isHook", {}, {}, false},
        {"!isPlaneOnTree", {}, {}, true},
        {"!isPlaneOnTree", {"isPlaneOnTree"}, {}, false},
        {"item:helppaper", {}, {"hook", "helppaper"}, true},
        {"item:helppaper", {}, {"hook"}, false},
        {"a&b", {"a"}, {}, false},
        {"a&b", {"a", "b"}, {}, true},
        {"a|b&c", {"b", "c"}, {}, true},
        {"a|b&c", {"b"}, {}, false},
        {"", {"isHook"}, {}, false},  // the last step: done by the credits alone
    };
    for (auto& c : cases)
        EXPECT_EQ(game::HintManager::holds(c.condition, factsOf(c.flags, c.items)), c.holds) << c.condition;
}

TEST(Hints, TheFirstStepNotDoneIsTheHintAndEveryStepHasBothLinesInBothLanguages) {
    // isPlaneOnTree is passed because a new record starts with it true; left out, the facts would
    // describe a game in which the plane has already come down.
    EXPECT_STREQ(game::HintManager::steps()[game::HintManager::stepFor(factsOf({"isPlaneOnTree"}))].key, "hook");
    EXPECT_STREQ(game::HintManager::steps()[game::HintManager::stepFor(factsOf({"isHook", "isPlaneOnTree"}))].key,
                 "plane");
    // A later step done out of order leaves the earlier one the hint.
    EXPECT_STREQ(game::HintManager::steps()[game::HintManager::stepFor(factsOf({"isPlaneOnTree", "isKey0"}))].key,
                 "hook");

    // The step order above needs no game, but the lines do: their texts come from the booted
    // game's text manager, in the language the record holds at the time of the call.
    harness::BootedGame g;
    auto& status = game::GameStatus::getInstance();
    std::set<std::string> seen;
    for (const char* lang : {"cn", "en"}) {
        status.language = lang;
        for (auto& step : game::HintManager::steps()) {
            // The language is part of the entry, so "cnhook" and "enhook" do not collide, and a
            // failed insert means two steps in the table share a key.
            EXPECT_TRUE(seen.insert(std::string(lang) + step.key).second) << "two steps called " << step.key;
            // A step's key gives the names of its two lines: hook has hint_hook for the nudge and
            // hint_hook_more for the answer. A new step needs both texts in both languages.
            for (std::string key : {std::string("hint_") + step.key, std::string("hint_") + step.key + "_more"})
                EXPECT_FALSE(g.text().getDiaSubtitle(key).empty()) << key << " in " << lang;
        }
        // hint_new belongs to no step, so the loop above does not reach it. The title shows it
        // when there is no game to hint at.
        EXPECT_FALSE(g.text().getDiaSubtitle("hint_new").empty()) << lang;
    }
}

TEST(Hints, AnAnswerSaysWhereACodeIsWrittenNeverTheCode) {
    harness::BootedGame g;
    auto& status = game::GameStatus::getInstance();
    // This code is drawn anew for each record, so it must be read from the record in use; the
    // other two searched for below are fixed.
    const std::string paper = status.pswdOnPaper();
    for (const char* lang : {"cn", "en"}) {
        status.language = lang;
        for (auto& step : game::HintManager::steps())
            for (std::string key : {std::string("hint_") + step.key, std::string("hint_") + step.key + "_more"}) {
                // Nudges are searched as well as answers, since a code in either line would give
                // it away.
                std::string text = g.text().getDiaSubtitle(key);
                for (const std::string& secret : {std::string("42051397"), std::string("4726153"), paper})
                    EXPECT_EQ(text.find(secret), std::string::npos) << key << " gives away " << secret;
            }
    }
}

// The title in English after the loader, with a save in the store when one is given.
struct Title : harness::BootedGame {
    // Brings the game to the title. The save is stored before the clock is run here, and an empty
    // text leaves the store untouched, which is the case of a player with no save.
    explicit Title(const std::string& save) {
        if (!save.empty()) {
            auto s = services.stores->open(game::SaveAndLoadManager::SO_NAME);
            s->set(game::SaveAndLoadManager::SAVE_KEY, save);
            s->flush();
        }
        // The run before the tap lets the loader finish so that its language button can be used;
        // the run after it lets the title come in before a test taps there.
        driver.runUntilIdle(24 * 60);
        driver.tapPath("enBtn");
        driver.runUntilIdle(24 * 60);
    }
    std::string tapHint() {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(driver.tapPath("hintbtn"));
        driver.advanceFrames(6);
        return text().shownText();
    }
};

TEST(Hints, TheTitleHintsAtTheSavedGameNudgeFirstThenTheAnswer) {
    // The hook is held and the plane is still on the tree, so the first step not done is plane.
    std::string save = "&isHook=true&isPlaneOnTree=true&currentSceneId=scenes.house::House12"
                       "&currentSceneInId=1&pswdOnPaper=042817&items=hook&saveditems=";
    Title t(save);
    ASSERT_EQ(game::SceneManager::getInstance().currentSceneId().value_or(""), "StartScene");
    EXPECT_EQ(t.tapHint(), t.text().getDiaSubtitle("hint_plane"));
    EXPECT_EQ(t.tapHint(), t.text().getDiaSubtitle("hint_plane_more"));
    // A third tap repeats the answer; it neither returns to the nudge nor goes on to the next
    // step.
    EXPECT_EQ(t.tapHint(), t.text().getDiaSubtitle("hint_plane_more"));
}

TEST(Hints, WithoutASaveThatLoadsTheTitleSaysToStartAGame) {
    // Three ways to have no usable game: nothing stored, text that is not a save, and a readable
    // save whose room does not exist.
    for (const char* save : {"", "not a save at all", "&currentSceneId=scenes.house::NoSuchRoom&items=hook"}) {
        Title t(save);
        EXPECT_EQ(t.tapHint(), t.text().getDiaSubtitle("hint_new")) << save;
    }
}

TEST(Hints, TheOpenBarsHelpHintsAtTheGameUnderWay) {
    harness::BootedGame g;
    g.driver.runUntilIdle(24 * 60);
    g.driver.tapPath("enBtn");
    g.driver.runUntilIdle(24 * 60);
    g.driver.tapPath("newbtn");
    g.driver.runUntilIdle(24 * 60);
    g.driver.tapPath("skipBtn");
    g.driver.runUntilIdle(24 * 60);
    // Stops here if the way through title and introduction failed, since the taps below would then
    // land on another scene.
    ASSERT_EQ(game::SceneManager::getInstance().currentSceneId().value_or(""), "House01");
    auto& items = game::ItemManager::getInstance();
    EXPECT_EQ(items.help(), nullptr);  // no help while the bar is closed
    // The button's position is its corner, so the tap is moved 20 units inwards to land on it.
    g.driver.tap(items.itemButton()->x() + 20, items.itemButton()->y() + 20);
    g.driver.runUntilIdle(24 * 10);
    ASSERT_NE(items.help(), nullptr);
    ASSERT_TRUE(g.driver.tapPath("helpbtn"));
    g.driver.advanceFrames(6);
    // Nothing has been done in a new game, so the hint is the table's first step.
    EXPECT_EQ(g.text().shownText(), g.text().getDiaSubtitle("hint_hook"));
    ASSERT_TRUE(g.driver.tapPath("helpbtn"));
    g.driver.advanceFrames(6);
    EXPECT_EQ(g.text().shownText(), g.text().getDiaSubtitle("hint_hook_more"));
    // The help goes with the bar: once the closing has run its course, help() is null again, as it
    // was before the bar was opened.
    items.fold();
    g.driver.runUntilIdle(24 * 10);
    EXPECT_EQ(items.help(), nullptr);
}

}  // namespace
