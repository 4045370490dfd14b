// Art by element of a room's SVG: elements keep their place, children take their boxes from
// elements, overrides in placed symbols, taps through overlays and the push transition.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/content/SvgDocument.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"
#include "game/content/RoomLayout.h"
#include "render/RenderFixture.h"

using namespace eng;
using contenttest::fixtures;

namespace {

class ElementArt : public ::testing::Test {
protected:
    void SetUp() override {
        bool ok = lib.loadDirectory(fixtures() / "elements");
        for (auto& p : lib.problems()) ADD_FAILURE() << p.where() << ": " << p.message;
        ASSERT_TRUE(ok);
        bg = lib.createClip("Room.bg");
    }
    // The bounds of a named child in bg's coordinates.
    Rect boundsOf(const char* name) {
        auto* c = bg->getChildByName(name);
        return c ? c->getBounds(bg.get()) : Rect{};
    }
    ClipLibrary lib;
    MovieClipPtr bg;
};

void expectRect(const Rect& r, double x, double y, double w, double h, double tol) {
    EXPECT_NEAR(r.x, x, tol) << "x";
    EXPECT_NEAR(r.y, y, tol) << "y";
    EXPECT_NEAR(r.width, w, tol) << "width";
    EXPECT_NEAR(r.height, h, tol) << "height";
}

}  // namespace

TEST(SvgDocumentBox, BoxesFollowGeometryTransformsAndStrokes) {
    auto doc = SvgDocument::parse(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="800" viewBox="0 0 600 400">
        <g transform="translate(10 20)"><g id="t" transform="rotate(90)"><rect width="20" height="10"/></g></g>
        <path id="curve" d="M0 100 C0 0 100 0 100 100" fill="none"/>
        <path id="arc" d="M200 200 a50 50 0 0 1 100 0"/>
        <line id="stroked" x1="0" y1="300" x2="100" y2="300" stroke="#000" stroke-width="10"/>
        <text id="words" x="100" y="200" font-size="10">ab<tspan>c<tspan>d</tspan></tspan></text>
        <g id="empty"/></svg>)svg");
    ASSERT_TRUE(doc);
    struct Case {
        const char* id;
        Rect want;  // stage units: the viewBox doubles everything
    } cases[] = {
        {"t", {0, 40, 20, 40}},
        {"curve", {0, 2 * 25, 200, 150}},   // the curve's peak is at y 25, not at its control points
        {"arc", {400, 300, 200, 100}},      // a half circle above its chord
        {"stroked", {-10, 590, 220, 20}},   // half the stroke all round: caps and joins stay inside
        {"words", {200, 384, 48, 21}},      // four characters, those of the nested spans counted
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto b = doc->box(c.id);
        ASSERT_TRUE(b);
        expectRect(*b, c.want.x, c.want.y, c.want.width, c.want.height, 0.6);
    }
    EXPECT_FALSE(doc->box("empty")) << "an element that draws nothing has no box";
    EXPECT_FALSE(doc->box("absent"));
}

TEST_F(ElementArt, AnElementKeepsItsPlaceAndCentreOriginTurnsAboutItsMiddle) {
    // The hook is a 20×10 path scaled by 2 in a group moved to (100, 200).
    expectRect(boundsOf("hook"), 100, 200, 40, 20, 1e-6);
    auto* turning = bg->getChildByName("hookTurning");
    EXPECT_NEAR(turning->x(), 120, 1e-6);
    EXPECT_NEAR(turning->y(), 210, 1e-6);
    expectRect(boundsOf("hookTurning"), 100, 200, 40, 20, 1e-6);
    // An element of a hidden group still has its box; kind="art" places the bare picture.
    expectRect(boundsOf("lamp"), 492, 92, 16, 16, 1e-6);
}

TEST_F(ElementArt, BoxAndAtTakeTheirGeometryFromElements) {
    auto* door = bg->getChildByName("door1Btn");
    ASSERT_EQ(door->kind(), DisplayKind::Button);
    expectRect(boundsOf("door1Btn"), 300, 150, 60, 120, 1e-6);
    auto* caption = dynamic_cast<TextField*>(bg->getChildByName("caption"));
    ASSERT_TRUE(caption);
    EXPECT_DOUBLE_EQ(caption->x(), 300);
    EXPECT_DOUBLE_EQ(caption->width(), 60);
    auto* pill = bg->getChildByName("pill");
    EXPECT_DOUBLE_EQ(pill->x(), 50);
    EXPECT_DOUBLE_EQ(pill->y(), 60);
}

TEST_F(ElementArt, SetOverridesTextFrameAndVisibilityOfOneInstanceOnly) {
    auto* pill = dynamic_cast<MovieClip*>(bg->getChildByName("pill"));
    auto* plain = dynamic_cast<MovieClip*>(bg->getChildByName("plain"));
    ASSERT_TRUE(pill && plain);
    EXPECT_EQ(dynamic_cast<TextField*>(pill->find("labelText"))->text(), "中文");
    EXPECT_EQ(dynamic_cast<TextField*>(plain->find("labelText"))->text(), "en");
    EXPECT_EQ(dynamic_cast<MovieClip*>(pill->find("face"))->currentFrame(), 2);
    EXPECT_TRUE(pill->find("face")->visible());
    EXPECT_FALSE(plain->find("face")->visible());

    // In a placed button the label is set in every state, so it reads the same under the pointer.
    auto* button = dynamic_cast<SimpleButton*>(bg->getChildByName("cnBtn"));
    ASSERT_TRUE(button);
    for (auto* state : {button->upState().get(), button->overState().get()}) {
        auto* label = dynamic_cast<TextField*>(dynamic_cast<DisplayObjectContainer*>(state)->find("labelText"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "中文");
    }
}

TEST_F(ElementArt, TapsGoThroughAnOverlayToTheDoorBelow) {
    Runtime runtime{std::make_shared<VirtualClock>()};
    RuntimeScope scope{runtime};
    auto stage = std::make_shared<Stage>();
    stage->addChild(bg);
    stage->frame();
    // The glow lies over the door's middle.
    EXPECT_EQ(stage->targetAt({330, 210}), bg->getChildByName("door1Btn"));
}

TEST_F(ElementArt, PushTransitionGrowsAboutTheDoorOverItsOutro) {
    auto room = lib.createClip("Room");
    const Timeline& t = room->timeline();
    const ChildDef* bgDef = nullptr;
    for (auto& c : t.children)
        if (c.name == "bg") bgDef = &c;
    ASSERT_TRUE(bgDef);
    auto keyAt = [&](int frame) -> const Keyframe* {
        for (auto& k : bgDef->track)
            if (k.frame == frame) return &k;
        return nullptr;
    };
    // OUTRO1 is 12-21: at its end bg is pushed in about the door's centre (330, 210).
    const Keyframe* end = keyAt(21);
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->state.scaleX, game::kPushScale, 1e-9);
    EXPECT_NEAR(end->state.alpha, 0, 1e-9);
    EXPECT_NEAR(end->state.x + end->state.scaleX * 330, 330, 1e-6) << "the door stays put";
    EXPECT_NEAR(end->state.y + end->state.scaleY * 210, 210, 1e-6);
    // INTRO2 (22-31) comes from (100, 50); INTRO1 from the centre of the stage.
    const Keyframe* in2 = keyAt(22);
    ASSERT_TRUE(in2);
    EXPECT_NEAR(in2->state.x + in2->state.scaleX * 100, 100, 1e-6);
    const Keyframe* in1 = keyAt(2);
    ASSERT_TRUE(in1);
    EXPECT_NEAR(in1->state.x + in1->state.scaleX * 300, 300, 1e-6);
    EXPECT_NEAR(keyAt(31)->state.scaleX, 1, 1e-9);
}

TEST(ElementArtBroken, UnknownElementsAndOverridesAreRefusedWithTheirLine) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {R"(<clip name="A" art="room/room.svg#nope"/>)", "has no element with id \"nope\""},
        {R"(<clip name="A" art="room/room.svg"><child name="d" kind="hotspot" box="#nope"/></clip>)",
         "has no element with id \"nope\""},
        {R"(<clip name="A"><child name="d" kind="hotspot" box="#door"/></clip>)", "the clip has no art="},
        {R"(<clip name="A" art="room/room.svg#nothing"/>)", "draws nothing"},
        {R"(<clip name="A" art="room/room.svg"><child name="d" kind="hotspot" box="#door" x="3"/></clip>)",
         "box= already gives x="},
        {R"(<library><clip name="P"><child name="t" kind="text"/></clip>
            <clip name="A"><child name="p" symbol="P"><set path="nope" text="x"/></child></clip></library>)",
         "the symbol has no such descendant"},
        {R"(<library><clip name="P"><child name="t" kind="text"/></clip>
            <clip name="A"><child name="p" symbol="P"><set path="t" show="2"/></child></clip></library>)",
         "show= is only for clips"},
        {R"(<clip name="A" art="room/room.svg"><child name="g" art="room/room.svg#glow" taps="never"/></clip>)",
         "is not through"},
        {R"(<clip name="A"><move label="OUTRO1" toward="#door"/></clip>)", "<move> belongs to a laid-out clip"},
        {R"(<library><clip name="B" art="room/room.svg"/><clip name="A" layout="room" pairs="1" transition="push">
            <child name="bg" symbol="B"/><move label="OUTRO1" toward="#nope"/></clip></library>)",
         "has no element with id \"nope\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.xml);
        ClipLibrary lib;
        EXPECT_FALSE(lib.loadText(std::string("\n") + c.xml, "clips/T.xml", fixtures() / "elements"));
        bool found = false;
        for (auto& p : lib.problems())
            if (p.message.find(c.message) != std::string::npos) {
                found = true;
                EXPECT_GE(p.line, 2) << p.where();
                EXPECT_EQ(p.file, "clips/T.xml");
            }
        EXPECT_TRUE(found) << (lib.problems().empty() ? "no problem" : lib.problems().front().message);
    }
}

class ElementRender : public rt::RenderTest {};

TEST_F(ElementRender, AnElementOfAHiddenGroupIsDrawnWhereItLies) {
    ClipLibrary lib;
    ASSERT_TRUE(lib.loadDirectory(fixtures() / "elements"));
    auto lamp = lib.createClip("Lamp");
    stage->addChild(lamp);
    frame();
    // frame 1: lamp-off, hidden twice over in the full picture
    EXPECT_RGB_NEAR(at(500, 100), 255, 0, 0, 2);
    EXPECT_LT(at(480, 100).r, 60) << "nothing else of the picture is drawn";
    lamp->gotoAndStop(2);
    frame();
    EXPECT_RGB_NEAR(at(500, 100), 0, 255, 0, 2);
    // The element's own edges: inside at 493, outside at 491.
    EXPECT_GT(at(493, 100).g, 200);
    EXPECT_LT(at(491, 100).g, 60);
}

// House01 drawn from its one SVG: the pieces stand where the picture has them, the lamp shows
// its state, and the pick-up lies where it is tapped. The picture is written out for a look.
TEST_F(ElementRender, House01IsDrawnFromItsOneSvgWithEveryPieceInPlace) {
    ClipLibrary& lib = ClipLibrary::shared();
    auto room = lib.createClip("AssetHouse01");
    stage->addChild(room);
    frame();
    auto* light = dynamic_cast<MovieClip*>(room->find("bg/light"));
    auto* hook = room->find("bg/hook");
    ASSERT_TRUE(light && hook);
    EXPECT_GT(at(437, 215).r, 150) << "the lamp shows red while locked";
    EXPECT_LT(at(437, 215).g, 120);
    Rect h = hook->getBounds(stage.get());
    // Its box is its tap area: the pad round the drawing starts 2 units left of it and 8 above,
    // scaled by 1.25.
    EXPECT_NEAR(h.x, 272 - 2.5, 1);
    EXPECT_NEAR(h.y, 334 - 10, 1);
    // A tap on the hook's middle reaches it, and the lamp leaves the keypad its taps.
    EXPECT_EQ(stage->targetAt({h.x + h.width / 2, h.y + h.height / 2}), hook);
    EXPECT_EQ(stage->targetAt({437, 215}), room->find("bg/lockbtn"));
    renderer.writePng(::testing::TempDir() + "house01.png");
    light->gotoAndStop(2);
    hook->setVisible(false);
    frame();
    EXPECT_GT(at(437, 215).g, 150) << "green once open";
    EXPECT_LT(at(437, 215).r, 170);
    renderer.writePng(::testing::TempDir() + "house01-open.png");
}
