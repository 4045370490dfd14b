// Which object a pointer reaches.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/display/Art.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"

using namespace eng;

namespace {

std::string targetName(HeadlessDriver& d, double x, double y) {
    // With nothing else under the point, targetAt answers with the stage itself, so the result is
    // used without a null check.
    DisplayObject* t = d.stage().targetAt({x, y});
    return t == &d.stage() ? "stage" : t->name();
}

TEST(Hit, TopmostVisibleObjectWins) {
    HeadlessDriver d;
    d.stage().addChild(fx::box(0, 0, 100, 100, "below"));
    auto above = fx::box(50, 50, 100, 100, "above");
    d.stage().addChild(above);
    // The boxes overlap from 50 to 100 on both axes: 75,75 lies in both, 25,25 only in the lower
    // one.
    EXPECT_EQ(targetName(d, 75, 75), "above");
    EXPECT_EQ(targetName(d, 25, 25), "below");
    above->setVisible(false);
    EXPECT_EQ(targetName(d, 75, 75), "below");
    EXPECT_EQ(targetName(d, 300, 300), "stage");
}

TEST(Hit, MouseChildrenOffMakesTheContainerTheTarget) {
    HeadlessDriver d;
    auto panel = std::make_shared<Sprite>();
    panel->setName("panel");
    panel->addChild(fx::box(0, 0, 50, 50, "leaf"));
    d.stage().addChild(panel);
    EXPECT_EQ(targetName(d, 10, 10), "leaf");
    panel->setMouseChildren(false);
    // The panel draws nothing itself; the leaf's fill still decides where it is hit.
    EXPECT_EQ(targetName(d, 10, 10), "panel");
    // With its own input off too, the subtree lets the pointer through to what lies below.
    d.stage().addChildAt(fx::box(0, 0, 50, 50, "under"), 0);
    panel->setMouseEnabled(false);
    EXPECT_EQ(targetName(d, 10, 10), "under");
}

TEST(Hit, ShapesAndArtGiveTheirTapsToTheirParent) {
    HeadlessDriver d;
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    auto shape = std::make_shared<Shape>();
    shape->setName("shape");
    shape->graphics().fillRect(0, 0, 40, 40, 0x00ff00);
    holder->addChild(shape);
    d.stage().addChild(holder);
    // The shape has a name of its own, so a hit that stopped at it would read "shape" here.
    EXPECT_EQ(targetName(d, 20, 20), "holder");
}

TEST(Hit, TransparentFillsTakeHitsByTheirGeometry) {
    HeadlessDriver d;
    auto hot = std::make_shared<Sprite>();
    hot->setName("hot");
    hot->graphics().fillEllipse(0, 0, 100, 100, 0, 0.0);  // invisible, still tappable
    d.stage().addChild(hot);
    EXPECT_EQ(targetName(d, 50, 50), "hot");
    // The circle has its centre at 50,50 and a radius of 50, while 3,3 is about 66 away from that
    // centre.
    EXPECT_EQ(targetName(d, 3, 3), "stage");  // the corner of the box is outside the circle
}

TEST(Hit, MasksClipHits) {
    HeadlessDriver d;
    auto content = fx::box(0, 0, 600, 400, "content");
    auto mask = std::make_shared<Shape>();
    mask->graphics().fillRect(0, 0, 100, 100, 0);
    d.stage().addChild(mask);
    d.stage().addChild(content);
    content->setMask(mask);
    EXPECT_EQ(targetName(d, 50, 50), "content");
    // The content is 600 wide and does cover this point; only the mask, which ends at 100, keeps
    // it from being hit.
    EXPECT_EQ(targetName(d, 150, 50), "stage");
}

TEST(Hit, ButtonsTakeTapsByTheirHitState) {
    HeadlessDriver d;
    auto btn = std::make_shared<SimpleButton>();
    btn->setName("btn");
    auto up = std::make_shared<Shape>();
    up->graphics().fillRect(0, 0, 10, 10, 0x0000ff);
    auto hit = std::make_shared<Shape>();
    // Larger than the up state, so the two can be told apart: 170,170 is 70,70 inside the button,
    // beyond the 10-unit up state but within the 80-unit hit state. At 190,190 the local point is
    // 90,90, outside both.
    hit->graphics().fillRect(0, 0, 80, 80, 0, 0);
    btn->setUpState(up);
    btn->setHitTestState(hit);
    btn->setPosition(100, 100);
    d.stage().addChild(btn);
    EXPECT_EQ(targetName(d, 170, 170), "btn");
    EXPECT_EQ(targetName(d, 190, 190), "stage");
    d.move(105, 105);
    EXPECT_EQ(btn->state(), SimpleButton::State::Over);
    d.press(105, 105);
    EXPECT_EQ(btn->state(), SimpleButton::State::Down);
}

TEST(Hit, ArtWithAHitShapeIsHitOnlyThere) {
    HeadlessDriver d;
    auto src = std::make_shared<ArtSource>();
    src->key = "test:rect";
    src->width = 100;
    src->height = 100;
    auto art = std::make_shared<ArtObject>(src);
    auto shape = std::make_shared<Graphics>();
    // Covers only a corner of the 100 by 100 art, so 60,60 is within the art's size but misses the
    // hit shape. Hits that do land go to the holder, not to the art.
    shape->fillRect(0, 0, 20, 20, 0);
    art->setHitShape(shape);
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    holder->addChild(art);
    d.stage().addChild(holder);
    EXPECT_EQ(targetName(d, 10, 10), "holder");
    EXPECT_EQ(targetName(d, 60, 60), "stage");
}

TEST(Hit, BoundsFollowTransforms) {
    auto outer = fx::box(100, 50, 10, 10);
    auto inner = fx::box(20, 0, 10, 20);
    outer->setScale(2);
    outer->addChild(inner);
    Rect b = inner->getBounds(nullptr);
    // The outer scale applies to inner's offset and size: x is 100 + 2 * 20 = 140, and 10 by 20
    // becomes 20 by 40. Measured in outer's own space, neither its position nor its scale counts.
    EXPECT_EQ(b, (Rect{140, 50, 20, 40}));
    Rect inOuter = inner->getBounds(outer.get());
    EXPECT_EQ(inOuter, (Rect{20, 0, 10, 20}));
    inner->setRotation(90);
    Point g = inner->localToGlobal({10, 0});
    // The quarter turn takes 10,0 to 0,10, inner's offset makes it 20,10, and outer doubles and
    // shifts that to 140,70. The tolerance is there because the rotation goes through
    // floating-point sine and cosine.
    EXPECT_NEAR(g.x, 140, 1e-9);
    EXPECT_NEAR(g.y, 70, 1e-9);
}

TEST(Hit, DriverTapsAnObjectByItsPathWhereThePointerReachesIt) {
    HeadlessDriver d;
    auto scene = std::make_shared<MovieClip>();
    auto bg = std::make_shared<Sprite>();
    bg->setName("bg");
    auto hook = fx::box(200, 200, 40, 40, "hook");
    bg->addChild(hook);
    // A cover over the centre of the hook: the driver must find a corner that is free.
    bg->addChild(fx::box(210, 210, 20, 20, "cover"));
    scene->addChild(bg);
    d.stage().addChild(scene);
    int taps = 0;
    Connections c;
    c += hook->addEventListener(events::CLICK, [&](Event&) { ++taps; });
    // The path starts below the scene, which is not named in it. The tap count shows that a true
    // result means the click reached the hook and not the cover.
    EXPECT_TRUE(d.tapPath("bg/hook"));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(d.tapPath("bg/nothing"));
    hook->setVisible(false);
    // A hidden object is still found in the tree but cannot be reached by the pointer, so the
    // answer is the same as for an unknown name.
    EXPECT_FALSE(d.tapPath("bg/hook"));
}

}  // namespace
