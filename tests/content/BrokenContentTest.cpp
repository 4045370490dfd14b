// Broken content is traced with its file and line and skipped; the rest loads, and asking
// for what is missing answers something empty rather than failing.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/SimpleButton.h"

using namespace eng;
using contenttest::fixtures;
using contenttest::TraceCatcher;

namespace {

// Feeds damaged clip files to ClipLibrary and checks two things: which problems it reports, and
// what can still be made from it afterwards. The first test loads a fixture folder through
// loadDirectory; the other two pass XML strings to loadText, so that one mistake can be looked at
// alone. Reports are read from the library's own problems() list and, in the first two tests, also
// from the trace lines TraceCatcher collects, which is why the catcher is created before the
// library loads. Lookups are then checked to give usable objects where a name is missing or of the
// wrong kind.
TEST(BrokenContent, EachProblemIsReportedWhereItIsAndTheRestLoads) {
    TraceCatcher traces;
    ClipLibrary lib;
    // False does not mean that nothing was loaded: the same library is asked for its clips right
    // below.
    EXPECT_FALSE(lib.loadDirectory(fixtures() / "broken"));

    // What still loads: the good file, and the good parts of the damaged one.
    EXPECT_TRUE(lib.has("Good"));
    // Mixed.xml accounts for eight of the nine expected problems and its clip is still kept, so
    // faults inside well-formed XML do not cost the whole file.
    EXPECT_TRUE(lib.has("Mixed"));
    EXPECT_FALSE(lib.has("Truncated")) << "a file that is not well-formed is skipped whole";

    struct Case {
        const char* where;
        const char* says;
    } cases[] = {
        {"clips/Truncated.xml:5", "not well-formed XML"},
        {"clips/Mixed.xml:3", "no symbol named \"NoSuchSymbol\""},
        {"clips/Mixed.xml:4", "art \"cut-off.svg\" cannot be used: not well-formed"},
        {"clips/Mixed.xml:5", "art \"sizeless.svg\" cannot be used: no usable width and height"},
        {"clips/Mixed.xml:6", "art \"not-there.svg\" not found"},
        {"clips/Mixed.xml:7", "has no attribute \"rotaton\""},
        {"clips/Mixed.xml:8", "kind=\"widget\""},
        {"clips/Mixed.xml:11", "contains itself"},
        {"clips/Mixed.xml:12", "\"Good\" is defined more than once"},
    };
    for (auto& c : cases) {
        bool found = false;
        // Place and message must match in the same problem. The place is compared whole, the
        // message only by a fragment, so its wording may grow around that fragment.
        for (auto& p : lib.problems()) found = found || (p.where() == c.where && p.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << c.where << ": " << c.says;
        EXPECT_TRUE(traces.saw(c.where, c.says)) << "traced: " << c.where;
    }
    // The nine rows name nine different places, so each needs a problem of its own; with the total
    // also nine, nothing else was reported. A mistake reported twice would make ten. A new fault
    // in the broken folder needs a new row here.
    EXPECT_EQ(lib.problems().size(), std::size(cases));

    // The damaged clip still has every child by name, broken ones as empty stand-ins.
    auto mixed = lib.createClip("Mixed");
    for (const char* n : {"ghost", "cut", "nosize", "missing", "typo", "odd", "fine"})
        EXPECT_TRUE(mixed->getChildByName(n)) << n;
    EXPECT_DOUBLE_EQ(mixed->getChildByName("fine")->x(), 3);
    // Reaching this result at all matters: with a symbol that contains itself in the library,
    // unchecked nesting would recurse without end.
    EXPECT_TRUE(lib.createClip("Loop"));
    // The first definition of Good is the one kept: it has art.
    EXPECT_EQ(lib.createClip("Good")->numChildren(), 1);
}

// The library holds one button and no clip, which separates two failures: a name nobody defined,
// and a name defined as another kind.
TEST(BrokenContent, UnknownNamesAnswerAnEmptyClip) {
    TraceCatcher traces;
    ClipLibrary lib;
    ASSERT_TRUE(lib.loadText(R"(<button name="B"><up><child kind="shape"><rect width="5" height="5"/></child></up></button>)",
                             "clips/B.xml", fixtures() / "basic"));
    auto a = lib.create("Nowhere");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind(), DisplayKind::Clip);
    EXPECT_TRUE(traces.saw("no clip named \"Nowhere\""));

    auto c = lib.createClip("Nowhere");
    ASSERT_TRUE(c);
    // Even an empty clip counts one frame, not zero.
    EXPECT_EQ(c->totalFrames(), 1);

    // A button asked for as a clip: an empty clip, traced; asked for as itself: the button.
    auto asClip = lib.createClip("B");
    ASSERT_TRUE(asClip);
    EXPECT_EQ(asClip->numChildren(), 0);
    EXPECT_TRUE(traces.saw("\"B\" is a button, not a clip"));
    // The cast would give null if create() had put an empty clip in the button's place, as
    // createClip() does.
    EXPECT_TRUE(std::dynamic_pointer_cast<SimpleButton>(lib.create("B")));
}

TEST(BrokenContent, BadValuesAreReportedAndDefaultsKept) {
    struct Case {
        const char* xml;
        const char* says;
    } cases[] = {
        {R"(<clip name="C"><child name="a" x="ten"/></clip>)", "x=\"ten\" is not a number"},
        {R"(<clip name="C"><stop frame="0"/></clip>)", "is not a frame number"},
        {R"(<clip name="C"><label name="A" frame="1"/><label name="A" frame="2"/></clip>)", "declared twice"},
        {R"(<clip name="C" frames="2"><stop frame="5"/></clip>)", "frames=\"2\" but frame 5 is used"},
        {R"(<clip name="C"><child name="k"><key frame="3"/><key frame="2"/></child></clip>)", "rising frame order"},
        {R"(<clip name="C"><child name="k"><key frame="1" tween="wobble"/></child></clip>)", "not a known easing"},
        {R"(<clip name="C"><child name="t" kind="text" color="orange"/></clip>)", "is not #rrggbb"},
        {R"(<clip name="C"><child name="h" kind="hotspot"/></clip>)", "needs width and height"},
        {R"(<clip name="C"><child name="s" art="box.svg" hit="star 1 2"/></clip>)", "is not one of: rect"},
        {R"(<clip name="C" layout="room" pairs="1" short="3"/>)", "short=\"3\" names no pair"},
        {R"(<clip name="C" layout="room" pairs="1"><label name="INTRO1" frame="2"/></clip>)", "made by the room layout"},
        {R"(<clip name="C" pairs="2"/>)", "belongs to layout=\"room\""},
        {R"(<clip name="C" layout="stairs"><child name="bg"/></clip>)", "layout=\"stairs\" is not known (room is)"},
        {R"(<clip name="C"><child name="l" symbol="L" show="NOPE"/></clip><!-- --> )", "no symbol named"},
        {R"(<clip name="C"><wobble/></clip>)", "<wobble> does not belong in a clip"},
        {R"(<clip name="C"><key frame="2"/></clip>)", "<key> belongs in a <child>"},
        {R"(<button name="C"><up><child kind="shape"/></up><key frame="2"/></button>)", "does not belong in a button"},
        {R"(<scene name="C"/>)", "expected <clip>, <button> or <library>"},
        // Found by fuzzing: a slip of the keyboard must not allocate without end.
        {R"(<clip name="C"><stop frame="222222222"/></clip>)", "beyond the last possible frame"},
        {R"(<clip name="C" frames="222222222"/>)", "more than a clip may have"},
    };
    for (auto& c : cases) {
        // A new library for every row keeps the problems of earlier rows out of front().
        TraceCatcher quiet;
        ClipLibrary lib;
        EXPECT_FALSE(lib.loadText(c.xml, "clips/C.xml", fixtures() / "basic")) << c.xml;
        // front() on an empty list is undefined, so this stops the whole test, later rows
        // included.
        ASSERT_FALSE(lib.problems().empty()) << c.xml;
        // Only the first problem is compared; one mistake may lead to further reports after it.
        EXPECT_NE(lib.problems().front().message.find(c.says), std::string::npos)
            << c.xml << "\n  said: " << lib.problems().front().message;
        EXPECT_EQ(lib.problems().front().line, 1);
    }
}

}  // namespace
