// The command-line script of steps, on a small stage.
#include <gtest/gtest.h>

#include <sstream>

#include "Fixtures.h"
#include "engine/backends/headless/ScriptRunner.h"

using namespace eng;

namespace {

TEST(Script, StepsDriveTheStageAndReportWhatIsThere) {
    HeadlessDriver d;
    auto bg = std::make_shared<Sprite>();
    bg->setName("bg");
    auto hook = fx::box(100, 100, 30, 30, "hook");
    bg->addChild(hook);
    d.stage().addChild(bg);
    Connections c;
    c += hook->addEventListener(events::CLICK, [&](Event&) { hook->setVisible(false); });
    ScriptRunner run(d);
    std::istringstream script(
        "# pick up the hook\n"
        "frames 2\n"
        "tap bg/hook\n"
        "ms 500\n"
        "tree bg\n"
        "echo done\n");
    std::ostringstream out;
    EXPECT_TRUE(run.run(script, out)) << out.str();
    EXPECT_NE(out.str().find("sprite \"hook\" at 100,100 hidden"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("done"), std::string::npos);
}

TEST(Script, FailingOrUnknownStepStopsTheScriptAndSaysWhere) {
    HeadlessDriver d;
    ScriptRunner run(d);
    std::istringstream script("frames 1\ntap bg/none\nframes 1\n");
    std::ostringstream out;
    EXPECT_FALSE(run.run(script, out));
    EXPECT_NE(out.str().find("line 2"), std::string::npos) << out.str();
    std::ostringstream out2;
    EXPECT_FALSE(run.runLine("dance 3", out2));
    EXPECT_FALSE(run.runLine("frames many", out2));
}

TEST(Script, GameStepsCanBeAdded) {
    HeadlessDriver d;
    ScriptRunner run(d);
    int called = 0;
    run.addCommand("scene", "scene", [&](const ScriptRunner::Args&, std::ostream& out) {
        ++called;
        out << "scene: none\n";
        return true;
    });
    std::ostringstream out;
    EXPECT_TRUE(run.runLine("scene", out));
    EXPECT_EQ(called, 1);
}

}  // namespace
