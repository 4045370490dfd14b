// The clip file format: what a file declares is what an instance has.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"

using namespace eng;
using contenttest::fixtures;

namespace {

class ClipFormat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib.loadDirectory(fixtures() / "basic")) << lib.problems().front().where(); }
    MovieClipPtr fixture() { return lib.createClip("Fixture"); }
    template <typename T>
    static T* child(const MovieClipPtr& c, const char* name) {
        return dynamic_cast<T*>(c->getChildByName(name));
    }
    ClipLibrary lib;
};

TEST_F(ClipFormat, TimelineHasTheDeclaredFramesLabelsAndActions) {
    const Timeline& t = *lib.definition("Fixture")->timeline;
    EXPECT_EQ(t.totalFrames, 12);
    EXPECT_EQ(t.frameOfLabel("GO"), 2);
    EXPECT_EQ(t.frameOfLabel("END"), 10);
    auto kinds = [&](int f) {
        std::string s;
        if (auto a = t.actionsAt(f))
            for (auto& x : *a) s += x.kind == FrameAction::Stop ? "stop " : x.kind == FrameAction::Play ? "play " : x.event + " ";
        return s;
    };
    EXPECT_EQ(kinds(1), "stop ");
    EXPECT_EQ(kinds(5), "HALF ");
    EXPECT_EQ(kinds(12), "stop DONE ");  // a segment's end: the stop before the event
    EXPECT_EQ(kinds(10), "");

    auto clip = fixture();
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(ClipFormat, ChildrenHaveTheirNamesKindsAndPlacement) {
    auto clip = fixture();
    std::vector<std::pair<std::string, DisplayKind>> want = {
        {"mover", DisplayKind::Clip},  {"arrow", DisplayKind::Button}, {"lamp", DisplayKind::Clip},
        {"spot", DisplayKind::Button}, {"label", DisplayKind::Text},   {"pad", DisplayKind::Shape},
        {"tri", DisplayKind::Art},     {"sized", DisplayKind::Clip}};
    ASSERT_EQ(clip->numChildren(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(clip->getChildAt(int(i))->name(), want[i].first);
        EXPECT_EQ(clip->getChildAt(int(i))->kind(), want[i].second) << want[i].first;
    }
    auto* arrow = clip->getChildByName("arrow");
    EXPECT_DOUBLE_EQ(arrow->x(), 100);
    EXPECT_DOUBLE_EQ(arrow->rotation(), 90);
    EXPECT_EQ(arrow->codeOwned(), 0u) << "placement by the timeline leaves properties to it";

    // A child clip can be told which frame to show, by label.
    auto* lamp = child<MovieClip>(clip, "lamp");
    EXPECT_EQ(lamp->currentFrame(), 2);

    // width and height size art to the declared box (tall.svg is 30 x 60).
    auto* sized = clip->getChildByName("sized");
    EXPECT_DOUBLE_EQ(sized->width(), 15);
    EXPECT_DOUBLE_EQ(sized->height(), 120);
}

TEST_F(ClipFormat, TextFieldsShapesHotspotsAndHitShapes) {
    auto clip = fixture();
    auto* tf = child<TextField>(clip, "label");
    ASSERT_TRUE(tf);
    EXPECT_EQ(tf->text(), "Hello");
    EXPECT_DOUBLE_EQ(tf->boxWidth(), 120);
    EXPECT_DOUBLE_EQ(tf->boxHeight(), 22);
    EXPECT_DOUBLE_EQ(tf->x(), 5);
    const TextFormat& f = tf->defaultTextFormat();
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.color, 0xff8800u);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.align, TextAlign::Center);
    EXPECT_TRUE(tf->wordWrap());

    auto* pad = child<Shape>(clip, "pad");
    ASSERT_EQ(pad->graphics().commands().size(), 1u);
    EXPECT_EQ(pad->graphics().commands()[0].color, 0x00ff00u);
    EXPECT_DOUBLE_EQ(pad->graphics().commands()[0].alpha, 0.5);

    // The hotspot takes hits over its box only, and draws nothing.
    auto* spot = child<SimpleButton>(clip, "spot");
    ASSERT_TRUE(spot && spot->hitTestState());
    EXPECT_FALSE(spot->upState());
    EXPECT_TRUE(spot->hitsContent({1, 1}));
    EXPECT_TRUE(spot->hitsContent({29, 39}));
    EXPECT_FALSE(spot->hitsContent({31, 20}));

    // Art with a triangle as hit shape: inside its box but outside the triangle is a miss.
    auto* tri = child<ArtObject>(clip, "tri");
    EXPECT_TRUE(tri->hitsContent({5, 5}));
    EXPECT_FALSE(tri->hitsContent({35, 18}));
}

TEST_F(ClipFormat, ButtonStatesComeFromTheSymbol) {
    auto b = std::dynamic_pointer_cast<SimpleButton>(lib.create("Arrow"));
    ASSERT_TRUE(b && b->upState() && b->overState() && b->hitTestState());
    EXPECT_FALSE(b->downState());
    EXPECT_DOUBLE_EQ(b->overState()->scaleX(), 1.5);
    // Art placed about its centre: box.svg is 40 x 20.
    EXPECT_EQ(b->upState()->getBounds(b->upState().get()), (Rect{-20, -10, 40, 20}));
    // The hit circle of radius 25 reaches beyond the drawing.
    EXPECT_TRUE(b->hitsContent({0, 24}));
    EXPECT_FALSE(b->hitsContent({20, 20}));
}

TEST_F(ClipFormat, KeyframesTweenHoldAndHide) {
    auto clip = fixture();
    auto* mover = clip->getChildByName("mover");
    struct Case {
        int frame;
        double x, alpha;
        bool visible;
    } cases[] = {
        {1, 10, 1, false},   // before the first key: hidden
        {2, 10, 1, true},    // first key, inheriting the placement
        {4, 30, 0.75, true}, // halfway through a linear tween
        {6, 50, 0.5, true},
        {7, 50, 0.5, true},  // held
        {8, 50, 0.5, false},
        {12, 50, 0.5, false},
    };
    for (auto& c : cases) {
        clip->gotoAndStop(c.frame);
        EXPECT_DOUBLE_EQ(mover->x(), c.x) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(mover->alpha(), c.alpha) << "frame " << c.frame;
        EXPECT_EQ(mover->visible(), c.visible) << "frame " << c.frame;
    }
}

TEST_F(ClipFormat, PerFrameArtShowsOneArtPerFrame) {
    auto lamp = lib.createClip("Lamp");
    ASSERT_EQ(lamp->numChildren(), 2);
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < lamp->numChildren(); ++i)
            if (lamp->getChildAt(i)->visible())
                s += static_cast<ArtObject*>(lamp->getChildAt(i))->source()->key;
        return s;
    };
    EXPECT_EQ(shown(), "lamp-off.svg");
    lamp->gotoAndStop("ON");
    EXPECT_EQ(shown(), "lamp-on.svg");
    lamp->gotoAndStop("OFF");
    EXPECT_EQ(shown(), "lamp-off.svg");
}

TEST_F(ClipFormat, ArtIsReadOnceAndShared) {
    auto a = fixture(), b = fixture();
    auto src = [](const MovieClipPtr& c) { return static_cast<ArtObject*>(c->getChildByName("tri"))->source(); };
    EXPECT_EQ(src(a), src(b));
    EXPECT_EQ(src(a), lib.art("box.svg"));
    EXPECT_EQ(lib.artPaths(), (std::vector<std::string>{"box.svg", "lamp-off.svg", "lamp-on.svg", "tall.svg"}));
    // Sizes from width/height, from a viewBox alone, and in points.
    EXPECT_EQ(lib.art("box.svg")->box(), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(lib.art("tall.svg")->box(), (Rect{0, 0, 30, 60}));
    EXPECT_NEAR(lib.art("lamp-on.svg")->width, 16 * 96.0 / 72.0, 1e-9);
    // The same file about another origin is its own source, with the same document.
    auto centred = lib.art("box.svg#origin=20,10");
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->box(), (Rect{-20, -10, 40, 20}));
    EXPECT_EQ(centred->svg, lib.art("box.svg")->svg);
    // Timelines are shared between instances.
    EXPECT_EQ(&a->timeline(), &b->timeline());
}

}  // namespace
