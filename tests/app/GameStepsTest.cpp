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

}  // namespace
