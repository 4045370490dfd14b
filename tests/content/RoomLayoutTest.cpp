// The generated segment layout of room clips, and what playing it sends.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessDriver.h"

#include <algorithm>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/content/ContentRules.h"
#include "engine/display/Stage.h"
#include "engine/time/Runtime.h"

using namespace eng;
using contenttest::fixtures;

namespace {

std::string describe(const std::vector<LabelledSegment>& segs) {
    std::string s;
    for (auto& g : segs) s += g.label + " " + std::to_string(g.first) + "-" + std::to_string(g.last) + "; ";
    return s;
}

TEST(RoomLayout, SegmentFramesOfEveryVariant) {
    struct Case {
        const char* room;
        const char* declaration;  // the clip's attributes
        const char* segments;
        int frames;
    } cases[] = {
        {"standard 1", R"(pairs="1")", "INTRO1 2-11; OUTRO1 12-21; ", 21},
        {"standard 2", R"(pairs="2")", "INTRO1 2-11; OUTRO1 12-21; INTRO2 22-31; OUTRO2 32-41; ", 41},
        {"standard 3", R"(pairs="3")",
         "INTRO1 2-11; OUTRO1 12-21; INTRO2 22-31; OUTRO2 32-41; INTRO3 42-51; OUTRO3 52-61; ", 61},
        {"standard 4", R"(pairs="4")",
         "INTRO1 2-11; OUTRO1 12-21; INTRO2 22-31; OUTRO2 32-41; INTRO3 42-51; OUTRO3 52-61; INTRO4 62-71; "
         "OUTRO4 72-81; ",
         81},
        {"AssetHouse01", R"(plainIntro="2" pairs="4")",
         "INTRO 2-3; INTRO1 4-13; OUTRO1 14-23; INTRO2 24-33; OUTRO2 34-43; INTRO3 44-53; OUTRO3 54-63; "
         "INTRO4 64-73; OUTRO4 74-83; ",
         83},
        {"AssetHouse32_1", R"(pairs="2" short="2")", "INTRO1 2-11; OUTRO1 12-21; INTRO2 22-23; OUTRO2 24-25; ", 25},
        {"AssetHouse04_0", R"(ids="2")", "INTRO2 2-11; OUTRO2 12-21; ", 21},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.room);
        ClipLibrary lib;
        std::string xml = std::string(R"(<clip name="Room" layout="room" )") + c.declaration + R"(><child name="bg"/></clip>)";
        ASSERT_TRUE(lib.loadText(xml, "clips/Room.xml", fixtures() / "basic"));
        const SymbolDef* d = lib.definition("Room");
        ASSERT_TRUE(d && d->layout == "room" && d->timeline);
        auto segs = segmentsOf(*d->timeline);  // as the labels written into the timeline give them
        EXPECT_EQ(describe(segs), c.segments);

        const Timeline& t = *d->timeline;
        EXPECT_EQ(t.totalFrames, c.frames);
        // Frame 1 stops and sends nothing; every segment has its label, and its last frame
        // stops and sends its event; no other frame has an action.
        std::vector<std::string> want(t.totalFrames + 1);
        want[1] = "stop ";
        for (auto& s : segs) {
            EXPECT_EQ(t.frameOfLabel(s.label), s.first) << s.label;
            want[s.last] = s.intro ? "stop FINISHED_INTRO " : "stop FINISHED_OUTRO ";
        }
        for (int f = 1; f <= t.totalFrames; ++f) {
            std::string have;
            if (auto a = t.actionsAt(f))
                for (auto& x : *a) have += x.kind == FrameAction::Stop ? "stop " : x.event + " ";
            EXPECT_EQ(have, want[f]) << "frame " << f;
        }
        // The restart rule: frame 17 lies in the first outro.
        auto outro = std::find_if(segs.begin(), segs.end(), [](auto& s) { return !s.intro; });
        EXPECT_TRUE(outro->first <= 17 && 17 <= outro->last);
    }
}

TEST(RoomLayout, BgFadesInOverIntrosAndOutOverOutros) {
    ClipLibrary lib;
    ASSERT_TRUE(lib.loadText(R"(<clip name="Room" layout="room" pairs="1"><child name="bg" x="3"/><child name="other"/></clip>)",
                             "clips/Room.xml", fixtures() / "basic"));
    auto room = lib.createClip("Room");
    auto* bg = room->getChildByName("bg");
    auto* other = room->getChildByName("other");
    struct Case {
        int frame;
        double alpha;
    } cases[] = {{1, 1}, {2, 0}, {11, 1}, {12, 1}, {21, 0}};
    for (auto& c : cases) {
        room->gotoAndStop(c.frame);
        EXPECT_DOUBLE_EQ(bg->alpha(), c.alpha) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(bg->x(), 3) << "the transition keeps the placement";
        EXPECT_DOUBLE_EQ(other->alpha(), 1) << "only bg takes part";
    }
    room->gotoAndStop(7);
    EXPECT_GT(bg->alpha(), 0);
    EXPECT_LT(bg->alpha(), 1);

    // transition="none" leaves bg alone.
    ClipLibrary still;
    ASSERT_TRUE(still.loadText(R"(<clip name="Room" layout="room" pairs="1" transition="none"><child name="bg"/></clip>)",
                               "clips/Room.xml", fixtures() / "basic"));
    auto r2 = still.createClip("Room");
    r2->gotoAndStop(2);
    EXPECT_DOUBLE_EQ(r2->getChildByName("bg")->alpha(), 1);
}

// Plays a clip on a stage with a virtual clock and records on which frame each event came.
class RoomPlayback : public ::testing::Test {
protected:
    void watch(const MovieClipPtr& clip, std::initializer_list<const char*> events) {
        for (const char* ev : events)
            conns += clip->addEventListener(ev, [this, ev, c = clip.get()](Event&) {
                heard.push_back(std::string(ev) + "@" + std::to_string(c->currentFrame()));
            });
    }
    void frames(int n) { driver.advanceFrames(n); }
    HeadlessDriver driver;  // the stage on a virtual clock
    Stage& stage = driver.stage();
    Connections conns;
    std::vector<std::string> heard;
};

TEST_F(RoomPlayback, OutroSendsFinishedOutroOnItsLastFrameAndStops) {
    ClipLibrary lib;
    ASSERT_TRUE(lib.loadText(R"(<clip name="Room" layout="room" pairs="2"><child name="bg"/></clip>)", "clips/Room.xml",
                             fixtures() / "basic"));
    auto room = lib.createClip("Room");
    stage.addChild(room);
    watch(room, {"FINISHED_INTRO", "FINISHED_OUTRO"});
    frames(3);
    EXPECT_EQ(room->currentFrame(), 1) << "a room rests on frame 1";

    // A jump between frames is shown on the next frame, then the clip moves on.
    room->gotoAndPlay("OUTRO1");  // frame 12
    frames(9);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(room->currentFrame(), 20);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"FINISHED_OUTRO@21"}));
    frames(5);
    EXPECT_EQ(room->currentFrame(), 21) << "and stays there";

    // Entering by the second intro ends on 31 with FINISHED_INTRO.
    heard.clear();
    room->gotoAndPlay("INTRO2");
    frames(12);
    EXPECT_EQ(heard, (std::vector<std::string>{"FINISHED_INTRO@31"}));

    // A missing outro label: the game plays from frame 17 and still hears the end of OUTRO1.
    heard.clear();
    room->gotoAndPlay(17);
    frames(10);
    EXPECT_EQ(heard, (std::vector<std::string>{"FINISHED_OUTRO@21"}));
}

}  // namespace
