// The text button, as a control of its own and as a wrapper around a placed clip.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "game/navigation/TextLink.h"

using game::TextLink;

namespace {

struct LinkFixture : ::testing::Test {
    harness::GameServices services;
    eng::HeadlessDriver d;
    // Gives null if the child is absent or is no text field. The link must still have its clip, so
    // call this only before the link leaves the stage.
    eng::TextField* field(TextLink& l) { return dynamic_cast<eng::TextField*>(l.clip()->getChildByName("labelText")); }
    eng::DisplayObject* hitbox(TextLink& l) { return l.clip()->getChildByName("hitbox"); }
};

TEST_F(LinkFixture, TheLabelSizesTheFieldAndTheHitBox) {
    auto link = std::make_shared<TextLink>("back");
    d.stage().addChild(link);
    link->setLabel("A rather long label for a link");
    // The widths are copied as numbers because the second setLabel resizes these same objects.
    double longField = field(*link)->width(), longHit = hitbox(*link)->width();
    // The field is 5 wider than its text, while the hit box ends where the text ends. With the
    // field at x = 10 and a text 40 wide, the field is 45 wide, the hit box 50 and cWidth 55.
    EXPECT_DOUBLE_EQ(longField, field(*link)->textWidth() + 5);
    EXPECT_NEAR(longHit, field(*link)->x() + field(*link)->textWidth(), 1e-6);
    link->setLabel("Back");
    EXPECT_LT(field(*link)->width(), longField);
    EXPECT_LT(hitbox(*link)->width(), longHit);
    EXPECT_DOUBLE_EQ(link->cWidth(), field(*link)->x() + field(*link)->width());
}

TEST_F(LinkFixture, AnOwnLinkTakesTapsItselfAndFollowsThePointer) {
    auto link = std::make_shared<TextLink>("use");
    link->setName("useLink");
    link->setPosition(100, 100);
    d.stage().addChild(link);
    link->setLabel("Use");
    int taps = 0;
    eng::Connections c;
    c += link->addEventListener(eng::events::CLICK, [&](eng::Event& e) {
        // The cast makes both sides the same base pointer type. The target has to be the link, not
        // the clip inside it that was hit.
        EXPECT_EQ(e.target, static_cast<eng::EventDispatcher*>(link.get()));
        ++taps;
    });
    ASSERT_TRUE(d.tapPath("useLink"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(link->clip()->currentFrameLabel(), "OVER");  // the pointer stayed on it
    // Far from the link at 100, 100, so the pointer leaves it and the clip goes back to UP.
    d.move(590, 390);
    EXPECT_EQ(link->clip()->currentFrameLabel(), "UP");
    d.stage().removeChild(link.get());
    // Leaving the stage clears the link's id and clip, though the shared pointer here keeps the
    // object itself alive.
    EXPECT_EQ(link->id, "");
    EXPECT_EQ(link->clip(), nullptr);
}

TEST_F(LinkFixture, TheLabelSurvivesEveryChangeOfState) {
    auto link = std::make_shared<TextLink>();
    d.stage().addChild(link);
    link->setLabel("继续游戏");
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one list.
    for (auto step : {+[](TextLink& l) { l.disable(); }, +[](TextLink& l) { l.enable(); }}) {
        step(*link);
        EXPECT_EQ(field(*link)->text(), "继续游戏");
    }
    // The link was never positioned, so it sits at the stage's origin and this point falls inside
    // it.
    d.move(20, 15);
    EXPECT_EQ(link->clip()->currentFrameLabel(), "OVER");
    EXPECT_EQ(field(*link)->text(), "继续游戏");
}

TEST_F(LinkFixture, AWrappedClipSendsItsTapsThroughTheLinkAndADisabledOneIgnoresThem) {
    auto screen = std::make_shared<eng::Sprite>();
    auto placed = eng::ClipLibrary::shared().createClip("AssetTextLink");
    placed->setName("newbtn");
    placed->setPosition(200, 200);
    screen->addChild(placed);
    d.stage().addChild(screen);
    // The link itself is never put on the stage. It works through the placed clip, so taps are
    // aimed at "newbtn" and heard on the link.
    TextLink link("", placed);
    link.setLabel("New Game");
    int onLink = 0;
    eng::Connections c;
    c += link.addEventListener(eng::events::CLICK, [&](eng::Event&) { ++onLink; });
    ASSERT_TRUE(d.tapPath("newbtn"));
    EXPECT_EQ(onLink, 1);

    link.disable();
    // Moving onto the clip would show OVER on an enabled link; a disabled one has to stay on
    // DISABLE.
    d.move(210, 210);
    EXPECT_EQ(placed->currentFrameLabel(), "DISABLE");
    // The result is left unchecked, as only the unchanged count and frame matter here.
    d.tapPath("newbtn");
    EXPECT_EQ(onLink, 1);
    EXPECT_EQ(placed->currentFrameLabel(), "DISABLE");

    // When the screen leaves, the wrapper lets go; the clip stays where the screen put it.
    d.stage().removeChild(screen.get());
    EXPECT_EQ(link.clip(), nullptr);
    EXPECT_EQ(placed->parent(), screen.get());
}

}  // namespace
