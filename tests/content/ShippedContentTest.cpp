// The game's own content folder: it loads without a problem, keeps its contracts, and its
// clips behave as the game expects when played.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessDriver.h"

#include "ContentTestSupport.h"
#include "engine/content/ContentCheck.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/time/Runtime.h"

using namespace eng;

namespace {

// Each test gets a fresh driver with its own stage and virtual clock, while clips come from the
// one shared library. A test creates a clip by name, steps frames or jumps to labels, then reads
// the state back from the clip's children. Playback tests record the current frame whenever an
// event arrives, so one vector comparison checks both how often and where it was sent.
class ShippedContent : public ::testing::Test {
protected:
    void frames(int n) { driver.advanceFrames(n); }
    HeadlessDriver driver;  // the stage on a virtual clock
    // Bound to the driver's stage, so it must stay declared after the driver: members are
    // initialised in declaration order.
    Stage& stage = driver.stage();
    ClipLibrary& lib = ClipLibrary::shared();
};

TEST_F(ShippedContent, LoadsCleanlyAndKeepsItsContracts) {
    // The game's library builds on first use: built in full, it has met every problem.
    EXPECT_TRUE(lib.buildEverything());
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(lib.problems().empty()) << lib.problems().front().where() << ": " << lib.problems().front().message;
    CheckReport r = checkContentFolder(ClipLibrary::contentDirectory());
    std::string all;
    for (auto& v : r.violations) all += v.clip + ": " + v.rule + "\n";
    EXPECT_TRUE(r.ok()) << all;
    for (const char* n : {"NavigateButton", "AssetTextLink", "AssetSubtitle", "AssetLoadScene", "AssetHouse12", "AssetHouse01"})
        EXPECT_TRUE(lib.has(n)) << n;
}

TEST_F(ShippedContent, TheLoaderPlaysItsIntroByItself) {
    auto loader = lib.createClip("AssetLoadScene");
    std::vector<int> intro, outro;
    Connections c;
    // Both listeners are attached before the loader joins the stage, so an event from its first
    // frames would be recorded too.
    c += loader->addEventListener("FINISHED_INTRO", [&](Event&) { intro.push_back(loader->currentFrame()); });
    c += loader->addEventListener("FINISHED_OUTRO", [&](Event&) { outro.push_back(loader->currentFrame()); });
    stage.addChild(loader);
    // Forty frames run past the intro's end at 35, so a single recorded 35 and a current frame of
    // 35 show that it stopped there.
    frames(40);
    EXPECT_EQ(intro, std::vector<int>{35});
    EXPECT_EQ(loader->currentFrame(), 35);
    auto* cn = dynamic_cast<SimpleButton*>(loader->getChildByName("cnBtn"));
    ASSERT_TRUE(cn);
    EXPECT_DOUBLE_EQ(cn->alpha(), 1) << "the buttons are there when the intro ends";

    loader->gotoAndPlay("OUTRO");
    frames(25);
    EXPECT_EQ(outro, std::vector<int>{56});
    EXPECT_DOUBLE_EQ(cn->alpha(), 0);
}

TEST_F(ShippedContent, TheSubtitleRisesRestsAndFalls) {
    auto line = lib.createClip("AssetSubtitle");
    // Two nested objects share the name "tf": the outer one is the container that moves and fades,
    // the inner one the text field.
    auto* holder = dynamic_cast<DisplayObjectContainer*>(line->getChildByName("tf"));
    ASSERT_TRUE(holder);
    auto* tf = dynamic_cast<TextField*>(holder->getChildByName("tf"));
    ASSERT_TRUE(tf);
    EXPECT_EQ(tf->defaultTextFormat().color, 0xffffffu);
    ASSERT_TRUE(holder->getChildByName("bg"));

    // What the subtitle code does with it: the background grows with the text.
    tf->setText("This door is locked");
    // The two paddings add up: a text height of 20 would give a field of 25 and a background of
    // 40.
    tf->setHeight(tf->textHeight() + 5);
    holder->getChildByName("bg")->setHeight(tf->height() + 15);
    EXPECT_DOUBLE_EQ(holder->getChildByName("bg")->height(), tf->height() + 15);

    std::vector<int> outro;
    Connections c;
    c += line->addEventListener("FINISHED_OUTRO", [&](Event&) { outro.push_back(line->currentFrame()); });
    stage.addChild(line);
    line->gotoAndPlay("UP");
    // More frames than the rise needs: without a stop, twelve steps would carry the clip past
    // frame 8.
    frames(12);
    EXPECT_EQ(line->currentFrame(), 8);
    EXPECT_DOUBLE_EQ(holder->alpha(), 1);
    line->gotoAndPlay("DOWN");
    frames(10);
    EXPECT_EQ(outro, std::vector<int>{15});
    EXPECT_EQ(line->currentFrame(), 15);
}

TEST_F(ShippedContent, TheTextLinkKeepsItsLabelAndHitBoxInEveryState) {
    auto link = lib.createClip("AssetTextLink");
    for (const char* state : {"UP", "OVER", "DISABLE"}) {
        // The children are looked up again after each jump, so the checks apply to what that state
        // shows.
        link->gotoAndStop(state);
        auto* label = dynamic_cast<TextField*>(link->getChildByName("labelText"));
        auto* hitbox = dynamic_cast<MovieClip*>(link->getChildByName("hitbox"));
        ASSERT_TRUE(label && hitbox) << state;
        EXPECT_TRUE(label->visible() && hitbox->visible()) << state;
        // The label sits on the plate, inside it on the left.
        EXPECT_GT(label->x(), hitbox->x()) << state;
    }
    // A wide label widens the plate: the code sets the hit box to label x + text width.
    auto* label = dynamic_cast<TextField*>(link->getChildByName("labelText"));
    auto* hitbox = link->getChildByName("hitbox");
    // Here 150 stands for the text width. With the label at x 30 and the hit box at x 10, the
    // width becomes 180 and the right edge 190, which leaves 10 after text ending at 180.
    hitbox->setWidth(label->x() + 150);
    EXPECT_NEAR(hitbox->getBounds(link.get()).right(), hitbox->x() + label->x() + 150, 1e-9);
    EXPECT_GT(hitbox->getBounds(link.get()).right(), label->x() + 150) << "room after the text";
}

TEST_F(ShippedContent, RoomsHaveTheirHotspotsInBg) {
    struct Case {
        const char* room;
        std::vector<const char*> buttons, clips;
    } cases[] = {
        {"AssetHouse12", {"btn01", "btn02"}, {"paperplane", "groundplane"}},
        {"AssetHouse01", {"door1Btn", "btn01", "btn02", "lockbtn"}, {"hook", "light"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.room);
        auto room = lib.createClip(c.room);
        auto* bg = dynamic_cast<MovieClip*>(room->getChildByName("bg"));
        ASSERT_TRUE(bg);
        // A missing child counts as DisplayKind::Object, so it fails the comparison by name
        // instead of being dereferenced.
        for (auto* b : c.buttons) EXPECT_EQ(bg->getChildByName(b) ? bg->getChildByName(b)->kind() : DisplayKind::Object, DisplayKind::Button) << b;
        for (auto* k : c.clips) EXPECT_EQ(bg->getChildByName(k) ? bg->getChildByName(k)->kind() : DisplayKind::Object, DisplayKind::Clip) << k;
        // Every hotspot can be reached by a tap somewhere on the stage.
        stage.addChild(room);
        for (auto* b : c.buttons) {
            DisplayObject* o = bg->getChildByName(b);
            Rect r = o->getBounds(nullptr);
            EXPECT_FALSE(r.empty()) << b;
            // The point tried is the centre of the button's bounds, so anything covering that
            // centre and taking the tap fails the check.
            EXPECT_EQ(stage.targetAt(r.center()), o) << b;
        }
        // Removed before the next case, so each room is tested alone on the stage.
        stage.removeChild(room.get());
    }
    // The lamp of House01 shows one picture per frame and stands still.
    auto room = lib.createClip("AssetHouse01");
    auto* light = dynamic_cast<MovieClip*>(room->find("bg/light"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->totalFrames(), 2);
    // No frame has been stepped here, so the lamp must already be stopped when the room is
    // created.
    EXPECT_FALSE(light->isPlaying());
}

}  // namespace

namespace {

// Needs no stage or clock, hence no fixture; googletest does not allow TEST and TEST_F to share a
// suite name, so this one must differ.
TEST(ShippedContentClassNames, InstancesOfNamedSymbolsKnowTheirSymbol) {
    auto& lib = eng::ClipLibrary::shared();
    auto room = lib.createClip("AssetHouse12");
    EXPECT_EQ(room->className(), "AssetHouse12");
    auto arrow = room->find("bg/btn01");
    ASSERT_TRUE(arrow);
    // "btn01" is the instance name within the room, while className gives the symbol it was made
    // from.
    EXPECT_EQ(arrow->className(), "NavigateButton");
    auto bg = room->getChildByName("bg");
    ASSERT_TRUE(bg);
    // The exact name of bg is left open; it only must not contain a slash.
    EXPECT_EQ(bg->className().find('/'), std::string::npos);
}

}  // namespace
