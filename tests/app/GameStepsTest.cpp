// The game's script steps in the process, where a test can put the game into states that the
// program does not reach by itself yet.
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameSteps.h"
#include "game/GameHarness.h"

namespace {

TEST(GameSteps, SceneFailsWhenNoSceneIsCurrent) {
    harness::BootedGame g;
    eng::ScriptRunner run(g.driver);
    app::addGameSteps(run, g.driver, "out");
    std::ostringstream out;
    ASSERT_TRUE(run.runLine("scene LoadScene", out)) << out.str();

    // The scene layer between two scenes: nothing on it, and no switch made yet.
    g.main->sceneStage()->removeChildren();
    std::ostringstream none;
    EXPECT_TRUE(run.runLine("scene", none));
    EXPECT_EQ(none.str(), "scene: none\n");
    std::ostringstream expected;
    EXPECT_FALSE(run.runLine("scene LoadScene", expected));
    EXPECT_NE(expected.str().find("expected LoadScene, but no scene is current"), std::string::npos)
        << expected.str();
}

// A drag is checked as the engine's steps are: numbers in range, and its frames within the
// script's bound, before anything moves.
TEST(GameSteps, DragRefusesBadNumbersAndFramesPastTheBound) {
    harness::BootedGame g;
    eng::ScriptRunner run(g.driver);
    app::addGameSteps(run, g.driver, "out");
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"drag x 1", "\"x\" is not a number"},
        {"drag 1 2 3 99999999999", "out of range (1 to 100000)"},
        {"drag 1e400 0", "1e400 is out of range"},
        {"drag 0 100 200 2000000", "out of range (1 to 100000)"},
        {"drag nan 0", "\"nan\" is not a number"},
        {"drag 0 inf", "inf is out of range"},
        {"drag 0 1 -inf", "out of range"},
        {"drag 0 1 2 0", "0 is out of range"},
        {"drag 0 1 2 2.5", "not a whole number"},
    };
    const uint64_t before = g.driver.stage().framesRun();
    for (auto& c : cases) {
        std::ostringstream out;
        EXPECT_FALSE(run.runLine(c.line, out)) << c.line;
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << c.line << " said: " << out.str();
    }
    EXPECT_EQ(g.driver.stage().framesRun(), before);

    std::ostringstream ok;
    EXPECT_TRUE(run.runLine("drag 10 20", ok)) << ok.str();
    EXPECT_EQ(ok.str(), "drag: 10 to 20\n");
}

TEST(GameSteps, DragFramesCountAgainstTheScriptsBound) {
    eng::HeadlessDriver d;
    eng::ScriptRunner run(d);
    app::addInventorySteps(run, d);
    std::string script;
    for (int i = 0; i < 9; ++i) script += "frames 100000\n";
    script += "drag 0 100 200 99998\n";  // 100001 frames, one more than are left
    std::istringstream in(script);
    std::ostringstream out;
    EXPECT_FALSE(run.run(in, out));
    EXPECT_NE(out.str().find("drag: 100001 more frames would pass the script's bound"), std::string::npos)
        << out.str();
    EXPECT_EQ(d.stage().framesRun(), 900000u);
}

}  // namespace
