// Faults of the scene switch that the rooms reach: a refused switch must leave the game as it
// was, no switch may wait forever for an outro that never reports its end, and the music keeps
// its master.
#include <gtest/gtest.h>

#include "HouseHarness.h"
#include "TestScenes.h"
#include "game/constants/Game.h"

using house::House;

namespace {

// Stands in for the ending, whose coming in stops the saving of the game.
class EndingStandIn : public testscenes::TestScreen {
public:
    EndingStandIn() : TestScreen("EndingMovie") {}
    void accepted() override {
        TestScreen::accepted();
        game::GameStatus::getInstance().isGameStated = false;
    }
};

TEST(SwitchFaults, ARefusedSwitchLeavesTheRecordAsItWas) {
    House h;
    ASSERT_TRUE(h.enter("House03", "1"));
    h.status().set(game::Flags::isHook, true);
    h.status().language = "en";
    h.status().isGameStated = true;
    ASSERT_TRUE(h.tap("btn01"));  // on the way to House02
    h.driver.advanceFrames(2);

    // A restart and the ending asked for during the running switch are refused...
    EXPECT_FALSE(h.manager().switchDirect(std::make_shared<game::LoadScene>()));
    EXPECT_FALSE(h.manager().switchDirect(std::make_shared<EndingStandIn>()));
    EXPECT_TRUE(h.status().getBool(game::Flags::isHook));
    EXPECT_EQ(h.status().language, "en");
    EXPECT_TRUE(h.status().isGameStated);
    EXPECT_EQ(h.status().getText(game::Flags::currentSceneId), "scenes.house::House02");
    h.driver.runUntilIdle();
    EXPECT_EQ(h.current(), "House02");

    // ...and have their effect once accepted.
    ASSERT_TRUE(h.manager().switchDirect(std::make_shared<EndingStandIn>()));
    EXPECT_FALSE(h.status().isGameStated);
    h.driver.runUntilIdle();
    ASSERT_TRUE(h.manager().switchDirect(std::make_shared<game::LoadScene>()));
    EXPECT_FALSE(h.status().getBool(game::Flags::isHook));
    EXPECT_EQ(h.status().language, "cn");
}

// Each way an outgoing scene can fail to report the end of its outro still brings the next
// scene in, says why, and leaves the manager free for the next switch.
TEST(SwitchFaults, NoSwitchWaitsForeverForAnOutro) {
    struct Case {
        const char* what;
        std::function<bool(House&)> start;  // starts the switch to House02; false if refused
    };
    const Case cases[] = {
        {"the loader left by an outro id it lacks (its frame 17 lies in its intro)",
         [](House& h) {
             auto layer = game::Game::MainApp->sceneStage();
             auto shown = std::dynamic_pointer_cast<game::Scene>(layer->getChildAt(0)->weak_from_this().lock());
             return h.manager().switchScene(shown, game::SceneRegistry::getInstance().create("scenes.house::House02"),
                                            "9", "1");
         }},
        {"a room taken off the stage by something else during its outro",
         [](House& h) {
             h.enter("House03", "1");
             auto leaving = h.shown();
             if (!h.tap("btn01")) return false;
             h.driver.advanceFrames(3);
             leaving->parent()->removeChild(leaving.get());
             return true;
         }},
        {"a scene object used for a second visit",
         [](House& h) {
             h.enter("House03", "1");
             auto first = h.shown();
             h.enter("House05", "1");
             h.manager().switchDirect(first, "", "1");  // comes in without its clip
             h.driver.runUntilIdle();
             return h.manager().switchDirect(game::SceneRegistry::getInstance().create("scenes.house::House02"), "1", "1");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        House h;
        house::TraceCapture traces;
        EXPECT_TRUE(c.start(h));
        h.driver.runUntilIdle();
        EXPECT_EQ(h.current(), "House02");
        if (!h.shown()->stage()) {
            ADD_FAILURE() << "House02 never came in";
            continue;
        }
        EXPECT_TRUE(h.shown()->mouseChildren());
        EXPECT_FALSE(h.manager().switching());
        EXPECT_FALSE(traces.lines.empty());  // the reason is traced
        EXPECT_TRUE(h.enter("House05", "1"));  // and the next switch runs
    }
}

TEST(SwitchFaults, TheMasterSoundStaysWhileMusicPlaysUnderIt) {
    House h;
    auto& sm = game::SoundManager::getInstance();
    h.driver.advanceMs(2500);  // the master has risen to 1
    sm.fade("house", -1, 1, {0.1, std::nullopt});
    h.driver.advanceMs(500);
    EXPECT_FALSE(sm.removeSoundById("application"));
    auto master = sm.getSoundById("application");
    auto house = sm.getSoundById("house");
    ASSERT_TRUE(master && house);
    EXPECT_EQ(house->getParent(), master);
    sm.update(master, 0.25);
    EXPECT_DOUBLE_EQ(house->getRef()->soundVolume(), 0.25);
}

}  // namespace
