// The command-line script of steps, on a small stage.
#include <gtest/gtest.h>

#include <sstream>

#include "Fixtures.h"
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/display/TextField.h"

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
    // The comment line holds quotes and an apostrophe, which must not open a quoted argument,
    // while the # inside echo's quotes must not start a comment.
    std::istringstream script(
        "# pick up the \"hook\", the player's first find\n"
        "frames 2\n"
        "tap bg/hook   # it hides when taken\n"
        "ms 500\n"
        "tree bg\n"
        "echo \"done #1\"  # a quoted # is text\n");
    std::ostringstream out;
    EXPECT_TRUE(run.run(script, out)) << out.str();
    // The listener hides the hook, so "hidden" in the tree shows that the tap reached it, and that
    // hidden sprites are still listed.
    EXPECT_NE(out.str().find("sprite \"hook\" at 100,100 hidden"), std::string::npos) << out.str();
    std::ostringstream found;
    // A bare name is enough here although the hook lies inside bg, and being hidden does not keep
    // it from being found.
    EXPECT_TRUE(run.runLine("find hook", found));
    EXPECT_EQ(found.str(), "found hook: sprite \"hook\" at 100,100 hidden\n");
    EXPECT_NE(out.str().find("done #1\n"), std::string::npos) << out.str();
}

// A tap aims at the middle; when something else lies over it there, the step says what took
// it and where the tap went instead.
TEST(Script, TapSaysWhatTakesTheTapAtTheCentre) {
    HeadlessDriver d;
    auto bg = std::make_shared<Sprite>();
    bg->setName("bg");
    auto arrow = fx::box(100, 300, 60, 60, "arrow");
    // The band covers y from 330 to 400 and the arrow 300 to 360, so the arrow's centre (130, 330)
    // falls on the band's top edge while its upper half stays free.
    auto band = fx::box(0, 330, 600, 70, "line");
    bg->addChild(arrow);
    d.stage().addChild(bg);
    // Added after bg, the band lies above the arrow and is first to take a tap where both overlap.
    d.stage().addChild(band);
    int taps = 0;
    Connections c;
    c += arrow->addEventListener(events::CLICK, [&](Event&) { ++taps; });
    ScriptRunner run(d);
    std::ostringstream out;
    EXPECT_TRUE(run.runLine("tap bg/arrow", out));
    // A search with rfind from position 0 matches only at the start, so the note must open the
    // output; the point tapped instead is left open.
    EXPECT_EQ(out.str().rfind("note: tap: at the centre of bg/arrow (130, 330) \"line\" takes the tap; tapped at (", 0), 0u)
        << out.str();
    EXPECT_EQ(taps, 1);
    band->setVisible(false);
    std::ostringstream clear;
    EXPECT_TRUE(run.runLine("tap bg/arrow", clear));
    // Once the band is hidden the centre is free again, and a tap that goes where it aimed prints
    // nothing.
    EXPECT_EQ(clear.str(), "");
    EXPECT_EQ(taps, 2);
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

// Every hostile line is refused before it runs, with its reason; none runs without bound.
TEST(Script, HostileStepsAreRefusedWithTheirReason) {
    // 1e300 shows which check speaks first: frames rejects it as no whole number, whereas ms reads
    // it as a number and rejects its range.
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"frames 2147483647", "out of range (0 to 100000)"},
        {"frames 1e300", "\"1e300\" is not a whole number"},
        {"frames -3", "-3 is out of range"},
        {"frames 2.5", "not a whole number"},
        {"frames 0x10", "not a whole number"},
        {"frames 2 3", "frames takes 1 argument, not 2"},
        {"frames", "frames takes 1 argument, not 0"},
        {"ms 1e300", "1e300 is out of range (0 to 3.6e+06)"},
        {"ms inf", "inf is out of range"},
        {"ms nan", "\"nan\" is not a number"},
        {"ms -1", "out of range"},
        {"idle nan", "\"nan\" is not a whole number"},
        {"idle 0", "0 is out of range (1 to 100000)"},
        {"fps 0", "0 is out of range (0.001 to 1000)"},
        {"fps 5000", "out of range"},
        {"tapat 1e300 5", "out of range"},
        {"tapat 5", "tapat takes 2 arguments, not 1"},
        {"key escape", "\"escape\" is not one of back, home, menu"},
        {"key back home", "key takes 1 argument, not 2"},
        {"tap", "tap takes 1 argument, not 0"},
        {"tap bg/none", "tap: nothing at bg/none"},
        {"find bg/none", "find: nothing at bg/none"},
        {"activate now", "activate takes 0 arguments, not 1"},
        {"dance 3", "unknown step \"dance\""},
    };
    for (auto& c : cases) {
        // A fresh stage for each line starts at frame 0, so a count still at 0 afterwards proves
        // that the refused step ran no frame.
        HeadlessDriver d;
        ScriptRunner run(d);
        std::ostringstream out;
        EXPECT_FALSE(run.runLine(c.line, out)) << c.line;
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << c.line << " said: " << out.str();
        EXPECT_EQ(d.stage().framesRun(), 0u) << c.line;
    }
}

TEST(Script, TimeIsBoundedPerStepAndPerScript) {
    HeadlessDriver d;
    ScriptRunner run(d);
    std::ostringstream out;
    ASSERT_TRUE(run.runLine("fps 1000", out));
    // The argument itself is within the 3.6e+06 limit of ms; it is the product, 3600 seconds at
    // 1000 frames a second, that is too much.
    EXPECT_FALSE(run.runLine("ms 3600000", out));  // 3.6 million frames at this rate
    EXPECT_NE(out.str().find("more than a step may run"), std::string::npos) << out.str();
    EXPECT_TRUE(run.runLine("ms 100", out));
    // Exactly 100 frames, one per millisecond, also shows that the refused step before ran none.
    EXPECT_EQ(d.stage().framesRun(), 100u);

    std::string script;
    for (int i = 0; i < 11; ++i) script += "frames 100000\n";
    std::istringstream in(script);
    std::ostringstream out2;
    EXPECT_FALSE(run.run(in, out2));
    EXPECT_NE(out2.str().find("pass the script's bound of 1000000 frames"), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("line 11"), std::string::npos) << out2.str();
}

TEST(Script, ScriptsThatAreNoTextOrNeverEndStopAtTheirFirstBadLine) {
    struct Case {
        // A std::string rather than a C string, so that the NUL bytes survive: the 9 characters of
        // the first line and 3 NULs make the 12 passed.
        std::string script;
        const char* reason;
    } cases[] = {
        {"frames 1\necho " + std::string(5000, 'x') + "\n", "line 2 is longer than 4096 bytes"},
        {std::string("frames 1\n\0\0\0", 12), "line 2 holds a NUL byte"},
        {std::string(1 << 20, 'y'), "line 1 is longer than 4096 bytes"},
        {std::string(ScriptRunner::kMaxLines + 5, '\n'), "longer than 100000 lines"},
    };
    for (auto& c : cases) {
        HeadlessDriver d;
        ScriptRunner run(d);
        std::istringstream in(c.script);
        std::ostringstream out;
        EXPECT_FALSE(run.run(in, out));
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << out.str().substr(0, 300);
    }
    // A last line without its line break still runs, and a script of comments passes.
    HeadlessDriver d;
    ScriptRunner run(d);
    std::istringstream in("# nothing yet\r\nframes 3");
    std::ostringstream out;
    EXPECT_TRUE(run.run(in, out)) << out.str();
    EXPECT_EQ(d.stage().framesRun(), 3u);
}

// A long text is cut at a character, never inside one: the tree stays valid UTF-8.
TEST(Script, TreeCutsLongTextsAtACharacter) {
    // No, one or two single-byte letters before each three-byte character put the character
    // boundaries at different byte offsets in each text.
    for (const char* text : {"\xe5\x8c\xbb", "a\xe5\x8c\xbb", "ab\xe5\x8c\xbb"}) {
        std::string full;
        // 70 repeats give 70, 140 and 210 characters, each more than the 57 that are kept.
        for (int i = 0; i < 70; ++i) full += text;
        HeadlessDriver d;
        auto tf = std::make_shared<TextField>();
        tf->setText(full);
        d.stage().addChild(tf);
        ScriptRunner run(d);
        std::ostringstream out;
        ASSERT_TRUE(run.runLine("tree", out));
        std::string shown = out.str().substr(out.str().find('"') + 1);
        shown = shown.substr(0, shown.rfind("...\""));
        // 57 characters of the text, each whole.
        size_t chars = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            unsigned char c = shown[i];
            // The lead byte gives the length; three is the longest needed, since the texts hold
            // only ASCII and three-byte characters.
            size_t len = c < 0x80 ? 1 : c >= 0xe0 ? 3 : 2;
            ASSERT_LE(i + len, shown.size()) << "cut inside a character: " << out.str();
            for (size_t k = 1; k < len; ++k) ASSERT_EQ(shown[i + k] & 0xc0, 0x80) << out.str();
            // The loop's own ++i adds the last byte of the step.
            i += len - 1;
            ++chars;
        }
        EXPECT_EQ(chars, 57u) << out.str();
        EXPECT_EQ(full.compare(0, shown.size(), shown), 0);
    }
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
    // Its usage is checked for it, and a failure without a reason still gets one.
    run.addCommand("pick", "pick KEY [cn|en] [MORE...]", [&](const ScriptRunner::Args&, std::ostream&) { return false; });
    std::ostringstream out2;
    EXPECT_FALSE(run.runLine("pick", out2));
    EXPECT_FALSE(run.runLine("pick hook fr", out2));
    EXPECT_NE(out2.str().find("\"fr\" is not one of cn, en"), std::string::npos) << out2.str();
    // Here the words fit the usage, with a, b and c taken by MORE, so the handler runs, and its
    // silent false becomes the general error.
    EXPECT_FALSE(run.runLine("pick hook en a b c", out2));
    EXPECT_NE(out2.str().find("error: pick failed"), std::string::npos) << out2.str();
}

}  // namespace
