// The game from its root, as the program starts it.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "game/constants/Game.h"
#include "game/scenes/LoadScene.h"

namespace {

// Boots the whole game through the harness and checks what a player meets first: the layers, the
// clipping at the stage's edge, the silent sounds, and the loader with its language buttons. Each
// test boots its own game, steps it with g.driver and reads the results from g.main and from the
// game's singletons. The loader ignores taps until its intro has ended, so a test that needs a
// button runs the driver until idle first.
TEST(Boot, TheRootStacksItsLayersAndPutsTheLoaderOnTheSceneLayer) {
    harness::BootedGame g;
    auto& m = *g.main;
    ASSERT_EQ(m.numChildren(), 5);
    // Children are drawn in index order, so the subtitle, as the last one, lies over scenes and
    // items.
    EXPECT_EQ(m.getChildAt(0), m.sceneMask());
    EXPECT_EQ(m.getChildAt(2), m.sceneStage());
    EXPECT_EQ(m.getChildAt(3), m.itemStage());
    EXPECT_EQ(m.getChildAt(4), m.subtitle());
    // The first child is not only a layer: it is the mask that clips the scene layer, which the
    // next test relies on.
    EXPECT_EQ(m.sceneStage()->mask().get(), m.sceneMask());
    EXPECT_EQ(m.subtitle()->x(), 300);
    EXPECT_EQ(m.subtitle()->y(), 400);
    EXPECT_EQ(game::Game::MainApp, g.main.get());
    ASSERT_EQ(m.sceneStage()->numChildren(), 1);
    EXPECT_TRUE(dynamic_cast<game::LoadScene*>(m.sceneStage()->getChildAt(0)));
    EXPECT_FALSE(game::SceneManager::getInstance().currentSceneId());  // placed, not switched in
}

TEST(Boot, NothingOfTheScenesShowsOutsideTheStage) {
    harness::BootedGame g;
    auto far = std::make_shared<eng::Sprite>();
    far->setName("far");
    far->graphics().fillRect(0, 0, 50, 50, 0xffffff);
    far->setPosition(650, 100);
    g.main->sceneStage()->addChild(far);
    // The point 660,110 lies inside the box, which covers 650 to 700 and 100 to 150, so without
    // the clipping the box itself would be hit.
    EXPECT_NE(g.driver.stage().targetAt({660, 110}), far.get());
    auto visible = std::make_shared<eng::Sprite>();
    visible->graphics().fillRect(0, 0, 50, 50, 0xffffff);
    visible->setPosition(100, 100);
    g.main->sceneStage()->addChild(visible);
    // The counterpart to the check above, which would also pass if nothing on the scene layer
    // could be hit.
    EXPECT_EQ(g.driver.stage().targetAt({110, 110}), visible.get());
}

TEST(Boot, EverySoundStartsSilentAndTheMasterRisesOverTwoSeconds) {
    harness::BootedGame g;
    auto& sm = game::SoundManager::getInstance();
    auto app = sm.getSoundById("application");
    ASSERT_TRUE(app);
    for (const char* id : {"start", "house", "credit"}) {
        auto item = sm.getSoundById(id);
        ASSERT_TRUE(item) << id;
        // The single sounds hang below "application", so its volume acts as the master for all
        // three.
        EXPECT_EQ(item->getParent(), app) << id;
        EXPECT_EQ(item->getRef()->soundVolume(), 0) << id;
    }
    EXPECT_EQ(app->getRef()->soundVolume(), 0);
    g.driver.advanceMs(1000);
    // One of two seconds gives 0.5; the tolerance covers a rise made in steps of one frame.
    EXPECT_NEAR(app->getRef()->soundVolume(), 0.5, 0.03);
    g.driver.advanceMs(1100);
    // 2.1 seconds have passed, so the volume must stand at exactly 1 and not overshoot.
    EXPECT_EQ(app->getRef()->soundVolume(), 1);
}

TEST(Boot, TheLoaderPlaysItsIntroByItselfAndALanguageTapSetsTheLanguage) {
    harness::BootedGame g;
    auto loader = static_cast<game::LoadScene*>(g.main->sceneStage()->getChildAt(0));
    EXPECT_FALSE(loader->mouseChildren());  // inert until its intro ends
    g.driver.advanceFrames(10);
    EXPECT_GT(loader->mainMovie()->currentFrame(), 1);
    // The test does not care whether tapPath reports a hit during the intro, only that no tap sets
    // the language.
    EXPECT_FALSE(g.driver.tapPath("enBtn") && game::GameStatus::getInstance().language == "en");
    g.driver.runUntilIdle();
    EXPECT_EQ(loader->mainMovie()->currentFrame(), 35);
    EXPECT_TRUE(loader->mouseChildren());
    ASSERT_TRUE(g.driver.tapPath("enBtn"));
    EXPECT_EQ(game::GameStatus::getInstance().language, "en");
    EXPECT_FALSE(loader->mouseChildren());  // a second tap does nothing more
    EXPECT_FALSE(g.driver.tapPath("cnBtn") && game::GameStatus::getInstance().language == "cn");
    EXPECT_EQ(game::GameStatus::getInstance().language, "en");
}

TEST(Boot, EnteringTheLoaderStartsFromAFreshRecordButBuildingItDoesNot) {
    harness::BootedGame g;
    g.driver.runUntilIdle();
    auto& before = game::GameStatus::getInstance();
    before.set(game::Flags::isHook, true);
    before.language = "en";
    auto loader = std::make_shared<game::LoadScene>();
    // Making a loader leaves the record alone. It is cleared on the switch below, so a loader can
    // be built ahead without losing progress.
    EXPECT_TRUE(game::GameStatus::getInstance().getBool(game::Flags::isHook));
    ASSERT_TRUE(game::SceneManager::getInstance().switchDirect(loader));
    // The record is fetched again instead of going through before, so the check also holds if the
    // switch replaced the object.
    EXPECT_FALSE(game::GameStatus::getInstance().getBool(game::Flags::isHook));
    EXPECT_EQ(game::GameStatus::getInstance().language, "cn");
}

}  // namespace
