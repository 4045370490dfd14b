// The game at rest: a room that nothing moves in needs no frame, and ten minutes in it spent
// as the window spends them (the frames it does not need left out) leave the game where ten
// minutes of frames leave it: the tap that ends the rest is handled in its own frame, the room
// is left as before, and the play time counts the whole ten minutes.
#include <gtest/gtest.h>

#include <string>

#include "GameHarness.h"
#include "engine/time/Runtime.h"

namespace {

using Kind = eng::Stage::FrameNeed::Kind;

struct AfterTheRest {
    Kind needAtRest = Kind::EveryFrame;
    int framesInTheRest = -1;
    bool leavingAtTheTap = false;  // the room's outro began in the tap's frame
    std::string scene, tree;
    double gameTime = -1;
};

AfterTheRest tenMinutesInHouse01(bool skipping) {
    harness::BootedGame g;
    auto& d = g.driver;
    auto& scenes = game::SceneManager::getInstance();
    EXPECT_TRUE(d.runUntilIdle());
    EXPECT_TRUE(d.tapPath("enBtn"));
    EXPECT_TRUE(d.runUntilIdle());
    EXPECT_TRUE(d.tapPath("newbtn"));
    d.advanceFrames(48);  // the letter, which moves until it is read
    EXPECT_TRUE(d.tapPath("skipBtn"));
    EXPECT_TRUE(d.runUntilIdle());  // the intro played, the music faded in
    EXPECT_EQ(scenes.currentSceneId().value_or(""), "House01");

    AfterTheRest out;
    out.needAtRest = d.stage().frameNeed().kind;
    const uint64_t before = d.stage().framesRun();
    if (skipping) d.advanceMsSkippingRest(10 * 60 * 1000);
    else d.advanceMs(10 * 60 * 1000);
    out.framesInTheRest = int(d.stage().framesRun() - before);
    EXPECT_TRUE(d.tapPath("bg/btn01"));
    out.leavingAtTheTap = scenes.switching();
    d.runUntilIdle();
    out.scene = scenes.currentSceneId().value_or("");
    out.tree = d.describe();
    out.gameTime = game::GameStatus::getInstance().getNumber(game::Flags::gameTime);
    return out;
}

TEST(Rest, TenMinutesInARoomAtRestRunNoFramesAndChangeNothing) {
    AfterTheRest everyFrame = tenMinutesInHouse01(false);
    AfterTheRest skipping = tenMinutesInHouse01(true);

    EXPECT_EQ(skipping.needAtRest, Kind::Rest);
    EXPECT_EQ(skipping.framesInTheRest, 0);
    EXPECT_GE(everyFrame.framesInTheRest, 24 * 600);

    EXPECT_TRUE(skipping.leavingAtTheTap);
    EXPECT_EQ(skipping.leavingAtTheTap, everyFrame.leavingAtTheTap);
    EXPECT_EQ(skipping.scene, "House13");
    EXPECT_EQ(skipping.scene, everyFrame.scene);
    EXPECT_EQ(skipping.tree, everyFrame.tree);
    // The visit counts from the end of House01's intro to the tap: the ten minutes and the
    // moments before them.
    EXPECT_GE(skipping.gameTime, 600);
    EXPECT_LE(skipping.gameTime, 610);
    EXPECT_EQ(skipping.gameTime, everyFrame.gameTime);
}

}  // namespace
