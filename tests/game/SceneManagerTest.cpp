// Replacing one screen by another: outro, removal, pause, intro, and what happens around it.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "TestScenes.h"
#include "engine/time/Timer.h"
#include "game/events/VelmontEvent.h"

using namespace testscenes;
using game::SceneManager;

namespace {

struct SwitchFixture : ::testing::Test {
    harness::GameServices services;
    eng::HeadlessDriver d;
    std::shared_ptr<eng::Sprite> layer = std::make_shared<eng::Sprite>();
    SwitchFixture() { d.stage().addChild(layer); }
    ~SwitchFixture() override { d.stage().removeChildren(); }

    template <typename T>
    std::shared_ptr<T> place(std::shared_ptr<T> s) {
        layer->addChild(s);
        return s;
    }
    eng::DisplayObject* arrow(game::Scene& s) { return s.getDisplayItem("btn01"); }
};

TEST_F(SwitchFixture, ASwitchPlaysOutroRemovesPausesThenPlaysIntroWithButtonsHidden) {
    auto a = place(std::make_shared<TestRoom>("House02"));
    auto b = std::make_shared<TestRoom>("House03");
    bool sceneIn = false;
    eng::Connections c;
    c += b->addEventListener(game::VelmontEvent::SCENE_IN, [&](eng::Event&) { sceneIn = true; });

    EXPECT_TRUE(SceneManager::getInstance().switchScene(a, b, "1", "2"));
    EXPECT_EQ(a->mainMovie()->currentFrame(), 12);  // OUTRO1
    EXPECT_FALSE(a->mouseChildren());
    EXPECT_EQ(SceneManager::getInstance().currentSceneId(), "House03");  // already, during the outro
    EXPECT_EQ(game::GameStatus::getInstance().getText(game::Flags::currentSceneId), "scenes.house::House03");
    EXPECT_EQ(game::GameStatus::getInstance().getText(game::Flags::currentSceneInId), "2");

    // A request made between frames is drawn at the next frame: frames 12..21, ten frames.
    d.advanceFrames(10);
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_FALSE(a->mainMovie());  // the leaving scene let go of its clip

    // The pause: only the backdrop for 100 ms (the first frame at or after it).
    d.advanceFrames(2);
    EXPECT_EQ(layer->numChildren(), 0);
    d.frame();
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(layer->getChildAt(0), b.get());
    EXPECT_EQ(b->mainMovie()->currentFrame(), 22);  // INTRO2
    EXPECT_FALSE(arrow(*b)->visible());
    EXPECT_FALSE(b->mouseChildren());

    d.advanceFrames(8);  // frames 23..30
    EXPECT_FALSE(sceneIn);
    d.frame();  // 31: the intro ends
    EXPECT_TRUE(sceneIn);
    EXPECT_TRUE(arrow(*b)->visible());
    EXPECT_TRUE(b->mouseChildren());
    // Arrows fade in over five frames, the first being the one where the intro ended.
    EXPECT_NEAR(arrow(*b)->alpha(), 0.2, 1e-9);
    d.advanceFrames(3);
    EXPECT_LT(arrow(*b)->alpha(), 1);
    d.frame();
    EXPECT_DOUBLE_EQ(arrow(*b)->alpha(), 1);
}

// The pause between two screens is the outgoing screen's to choose.
TEST_F(SwitchFixture, TheNextScreenComesAtOnceAfterAScreenThatDoesNotPause) {
    struct Case {
        const char* outgoing;
        bool pauses;
    } cases[] = {{"LoadScene", false}, {"HookMovie", true}};
    for (auto& k : cases) {
        SceneManager::reset();
        auto out = place(std::make_shared<TestScreen>(k.outgoing, k.pauses));
        auto in = std::make_shared<TestRoom>("House01");
        SceneManager::getInstance().switchScene(out, in, "", "1");
        d.advanceFrames(5);  // frames 7..11 of the outro
        EXPECT_EQ(in->parent() != nullptr, !k.pauses) << k.outgoing;
        d.advanceFrames(3);
        EXPECT_EQ(in->parent(), layer.get()) << k.outgoing;
        layer->removeChildren();
    }
}

TEST_F(SwitchFixture, AMissingOutroLabelPlaysFromFrame17) {
    auto a = place(std::make_shared<TestRoom>("House05", 1));
    auto b = std::make_shared<TestRoom>("House02");
    SceneManager::getInstance().switchScene(a, b, "3", "1");
    EXPECT_EQ(a->mainMovie()->currentFrame(), 17);
    d.advanceFrames(5);  // 17..21, where FINISHED_OUTRO comes
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(SwitchFixture, ARequestDuringARunningSwitchIsRefusedAndTheScreenNeverFreezes) {
    auto a = place(std::make_shared<TestRoom>("House12"));
    auto b = std::make_shared<TestRoom>("House12_0");
    auto c = std::make_shared<TestRoom>("House11");
    auto& sm = SceneManager::getInstance();
    ASSERT_TRUE(sm.switchScene(a, b, "1", "1"));
    d.advanceFrames(3);
    EXPECT_FALSE(sm.switchScene(a, c, "2", "1"));  // during the outro
    EXPECT_FALSE(sm.switchDirect(c));
    EXPECT_EQ(sm.currentSceneId(), "House12_0");
    d.advanceFrames(7);  // outro over, pause running
    EXPECT_FALSE(sm.switchDirect(c));  // during the pause
    d.runUntilIdle();
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(layer->getChildAt(0), b.get());
    EXPECT_TRUE(b->mouseChildren());
    // Once the scene is shown, a new request is an ordinary switch.
    EXPECT_TRUE(sm.switchDirect(c, "1", "1"));
    d.runUntilIdle();
    EXPECT_EQ(layer->getChildAt(0), c.get());
}

TEST_F(SwitchFixture, AnOutgoingSceneThatIsNotOnTheStageStillLetsTheNextOneIn) {
    auto a = place(std::make_shared<TestRoom>("House02"));
    auto b = std::make_shared<TestRoom>("House03");
    SceneManager::getInstance().switchScene(a, b, "1", "1");
    d.runUntilIdle();
    // A switch that names a scene that already left: the scene on show leaves instead.
    auto c = std::make_shared<TestRoom>("House04");
    EXPECT_TRUE(SceneManager::getInstance().switchScene(a, c, "1", "1"));
    d.runUntilIdle();
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(layer->getChildAt(0), c.get());
    EXPECT_TRUE(c->mouseChildren());
    // With nothing on the stage at all, the next scene goes straight onto the layer.
    layer->removeChildren();
    auto e = std::make_shared<TestRoom>("House05");
    EXPECT_TRUE(SceneManager::getInstance().switchScene(nullptr, e, "", "1"));
    d.runUntilIdle();
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(layer->getChildAt(0), e.get());
}

TEST_F(SwitchFixture, AHotspotCreatedHiddenStaysGone) {
    auto a = place(std::make_shared<TestRoom>("House02", 2, /*pickupShown=*/false));
    EXPECT_EQ(a->getDisplayItem("pickup"), nullptr);
    a->hideArrows();
    a->showArrows();
    EXPECT_EQ(a->getDisplayItem("pickup"), nullptr);
    EXPECT_TRUE(a->getDisplayItem("btn01")->visible());
}

TEST_F(SwitchFixture, HidingButtonsLeavesClipsAloneAndShowingBringsButtonsBack) {
    auto a = place(std::make_shared<TestRoom>("House02"));
    a->hideArrows();
    EXPECT_FALSE(a->getDisplayItem("btn01")->visible());
    EXPECT_TRUE(a->getDisplayItem("pickup")->visible());  // a clip, not a button
    SceneManager::getInstance().hideArrows();  // no current scene yet: nothing happens
    a->showArrows();
    EXPECT_TRUE(a->getDisplayItem("btn01")->visible());
}

TEST_F(SwitchFixture, HandlersAreDetachedOnceASceneHasLeft) {
    auto a = place(std::make_shared<TestRoom>("House02"));
    auto btn = a->getDisplayItem("btn01")->weak_from_this().lock();
    auto pickup = a->getDisplayItem("pickup")->weak_from_this().lock();
    d.tapPath("bg/pickup");
    EXPECT_EQ(a->pickupTaps, 1);
    SceneManager::getInstance().switchScene(a, std::make_shared<TestRoom>("House03"), "1", "1");
    d.runUntilIdle();
    eng::PointerEvent click(eng::events::CLICK, 0, 0);
    btn->dispatchEvent(click);
    pickup->dispatchEvent(click);
    EXPECT_EQ(a->exitTaps, 0);
    EXPECT_EQ(a->pickupTaps, 1);
    EXPECT_TRUE(a->registeredObject().empty());
}

TEST_F(SwitchFixture, TheSubtitleLineGoesAtTheRequest) {
    auto subtitles = std::make_shared<eng::Sprite>();
    d.stage().addChild(subtitles);
    game::TextContentManager::getInstance().init(subtitles.get());
    game::TextContentManager::getInstance().updatePlaneSubtitle("Hello there");
    d.frame();
    EXPECT_EQ(subtitles->numChildren(), 1);
    auto a = place(std::make_shared<TestRoom>("House02"));
    SceneManager::getInstance().switchScene(a, std::make_shared<TestRoom>("House03"), "1", "1");
    EXPECT_EQ(subtitles->numChildren(), 0);
}

}  // namespace

namespace {

TEST_F(SwitchFixture, AnEntranceTheClipLacksStillShowsTheSceneAtRest) {
    auto a = place(std::make_shared<TestRoom>("House02"));
    auto b = std::make_shared<TestRoom>("House03", 1);
    SceneManager::getInstance().switchScene(a, b, "1", "7");  // House03's clip has no INTRO7
    d.runUntilIdle();
    ASSERT_EQ(b->parent(), layer.get());
    EXPECT_TRUE(b->mouseChildren());
    EXPECT_TRUE(arrow(*b)->visible());
    EXPECT_FALSE(SceneManager::getInstance().switching());
    EXPECT_TRUE(SceneManager::getInstance().switchDirect(std::make_shared<TestRoom>("House04"), "1", "1"));
}

}  // namespace
