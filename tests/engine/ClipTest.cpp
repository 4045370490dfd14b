// Timeline behaviour of clips on a running stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixtures.h"

using namespace eng;

namespace {

// A room-like clip: rest frame 1, intro 2-11, outro 12-21.
fx::TimelineBuilder roomLike() {
    fx::TimelineBuilder b(21, "room");
    b.stopAt(1).label("INTRO", 2).label("OUTRO", 12);
    b.stopAt(11).event(11, "FINISHED_INTRO").stopAt(21).event(21, "FINISHED_OUTRO");
    b.event(12, "OUTRO_STARTED");
    return b;
}

TEST(Clip, NewClipStandsOnFrameOneAndPlaysUnlessFrameOneStops) {
    HeadlessDriver d;
    auto still = roomLike().make();
    auto player = fx::TimelineBuilder(5).make();
    d.stage().addChild(still);
    d.stage().addChild(player);
    EXPECT_EQ(still->currentFrame(), 1);
    EXPECT_EQ(player->currentFrame(), 1);
    d.frame();  // added between frames: frame 1 is shown first, then it moves on
    EXPECT_EQ(player->currentFrame(), 1);
    d.frame();
    EXPECT_EQ(player->currentFrame(), 2);
    d.advanceFrames(10);
    EXPECT_EQ(still->currentFrame(), 1);
    EXPECT_EQ(player->currentFrame(), (2 + 10 - 1) % 5 + 1);  // loops
}

TEST(Clip, JumpToLabelRunsThatFramesActionsExactlyOnce) {
    HeadlessDriver d;
    auto mc = roomLike().make();
    d.stage().addChild(mc);
    fx::EventLog log;
    log.watch(*mc, "OUTRO_STARTED");
    log.watch(*mc, "FINISHED_OUTRO");
    mc->gotoAndPlay("OUTRO");
    EXPECT_EQ(log.items, std::vector<std::string>{"OUTRO_STARTED@12"});
    d.frame();  // the jump is shown first: no second run of frame 12, no skip to 13
    EXPECT_EQ(mc->currentFrame(), 12);
    EXPECT_EQ(log.items.size(), 1u);
    d.advanceFrames(9);
    EXPECT_EQ(mc->currentFrame(), 21);
    EXPECT_EQ(log.items, (std::vector<std::string>{"OUTRO_STARTED@12", "FINISHED_OUTRO@21"}));
}

TEST(Clip, JumpDuringTapIsShownBeforeTheClipMovesOn) {
    HeadlessDriver d;
    auto mc = roomLike().make();
    auto btn = fx::box(0, 0, 100, 100, "btn");
    d.stage().addChild(mc);
    d.stage().addChild(btn);
    Connections c;
    c += btn->addEventListener(events::CLICK, [&](Event&) { mc->gotoAndPlay("INTRO"); });
    d.tap(50, 50);
    EXPECT_EQ(mc->currentFrame(), 2);  // shown on the frame of the tap
    d.frame();
    EXPECT_EQ(mc->currentFrame(), 3);
}

TEST(Clip, StopFrameHolds) {
    HeadlessDriver d;
    auto mc = roomLike().make();
    d.stage().addChild(mc);
    fx::EventLog log;
    log.watch(*mc, "FINISHED_INTRO");
    mc->gotoAndPlay("INTRO");
    d.advanceFrames(40);
    EXPECT_EQ(mc->currentFrame(), 11);
    EXPECT_FALSE(mc->isPlaying());
    EXPECT_EQ(log.items, std::vector<std::string>{"FINISHED_INTRO@11"});
}

TEST(Clip, ListenerJumpEndsTheActionsOfTheFrameItLeft) {
    HeadlessDriver d;
    fx::TimelineBuilder b(10);
    b.label("A", 3).label("B", 7).event(3, "GO").stopAt(3).stopAt(9);
    auto mc = b.make();
    d.stage().addChild(mc);
    Connections c;
    c += mc->addEventListener("GO", [&](Event&) { mc->gotoAndPlay("B"); });
    mc->gotoAndPlay("A");
    EXPECT_EQ(mc->currentFrame(), 7);
    EXPECT_TRUE(mc->isPlaying());  // the stop after the dispatch on frame 3 did not run
    d.advanceFrames(5);
    EXPECT_EQ(mc->currentFrame(), 9);
}

TEST(Clip, UnknownLabelLeavesTheClipWhereItIs) {
    HeadlessDriver d;
    auto mc = roomLike().make();
    d.stage().addChild(mc);
    mc->gotoAndPlay("OUTRO7");
    EXPECT_EQ(mc->currentFrame(), 1);
    EXPECT_FALSE(mc->hasLabel("OUTRO7"));
    EXPECT_TRUE(mc->hasLabel("OUTRO"));
}

TEST(Clip, ClipAddedDuringTheWalkWaitsAndRemovedOneIsNotAdvanced) {
    HeadlessDriver d;
    fx::TimelineBuilder b(4);
    b.event(2, "SPAWN").event(3, "KILL");
    auto parent = b.make();
    auto victim = fx::TimelineBuilder(10, "victim").make();
    std::shared_ptr<MovieClip> spawned;
    d.stage().addChild(parent);
    d.stage().addChild(victim);
    Connections c;
    c += parent->addEventListener("SPAWN", [&](Event&) {
        spawned = fx::TimelineBuilder(10, "spawned").make();
        d.stage().addChild(spawned);
    });
    c += parent->addEventListener("KILL", [&](Event&) {
        d.stage().removeChild(victim.get());
        victim.reset();  // released during the walk that still lists it
    });
    d.frame();  // parent 1 (just added), victim 1
    d.frame();  // parent -> 2 spawns; spawned stays on 1 this frame
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->currentFrame(), 1);
    d.frame();  // parent -> 3 kills victim, which is not advanced
    EXPECT_EQ(spawned->currentFrame(), 2);
    EXPECT_FALSE(victim);
}

TEST(Clip, ChildTrackTweensAndCodeTakesPropertiesOver) {
    HeadlessDriver d;
    fx::TimelineBuilder b(11);
    ChildDef def;
    def.name = "bg";
    def.create = [] { return std::make_shared<Sprite>(); };
    Keyframe k1;
    k1.frame = 1;
    k1.state.alpha = 0;
    k1.tween = true;
    Keyframe k2;
    k2.frame = 11;
    k2.state.alpha = 1;
    k2.state.x = 100;
    def.track = {k1, k2};
    b.child(def);
    auto mc = b.make();
    d.stage().addChild(mc);
    auto bg = mc->getChildByName("bg");
    ASSERT_TRUE(bg);
    EXPECT_DOUBLE_EQ(bg->alpha(), 0);
    mc->gotoAndStop(6);
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(bg->x(), 50);
    bg->setX(7);  // from now on x is the code's
    mc->gotoAndStop(11);
    EXPECT_DOUBLE_EQ(bg->alpha(), 1);
    EXPECT_DOUBLE_EQ(bg->x(), 7);
}

TEST(Clip, ChildBeforeItsFirstKeyframeIsHiddenAndChildFrameIsDriven) {
    HeadlessDriver d;
    auto inner = fx::TimelineBuilder(3, "inner");
    inner.stopAt(1);
    fx::TimelineBuilder b(5);
    ChildDef def;
    def.name = "lamp";
    def.create = [inner] { return inner.make(); };
    Keyframe k;
    k.frame = 3;
    k.state.frame = 2;
    def.track = {k};
    b.child(def).stopAt(1);
    auto mc = b.make();
    auto lamp = mc->findAs<MovieClip>("lamp");
    ASSERT_TRUE(lamp);
    EXPECT_FALSE(lamp->visible());
    mc->gotoAndStop(4);
    EXPECT_TRUE(lamp->visible());
    EXPECT_EQ(lamp->currentFrame(), 2);
}

}  // namespace

// The clips to advance come from the stage's registry: in display order (parents first) after
// any reordering, and without walking the tree again while nothing starts playing or moves.
TEST(Clip, PlayingClipsAdvanceInDisplayOrderAndAtRestTheTreeIsNotWalked) {
    HeadlessDriver d;
    std::vector<std::string> order;
    Connections c;
    auto clip = [&](const std::string& name) {
        auto mc = fx::TimelineBuilder(2, name).event(1, "TICK").event(2, "TICK").make();
        mc->setName(name);
        c += mc->addEventListener("TICK", [&order, name](Event&) { order.push_back(name); });
        return mc;
    };
    auto a = clip("a"), b = clip("b"), inner = clip("inner");
    a->addChild(inner);
    d.stage().addChild(b);
    d.stage().addChild(a);
    d.frame();
    order.clear();
    d.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "inner"}));

    d.stage().setChildIndex(a.get(), 0);  // a and its child now come first
    auto late = clip("late");
    d.stage().addChildAt(late, 0);  // joins at the bottom of the display list
    d.frame();                      // late shows its frame 1 first
    order.clear();
    d.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"late", "a", "inner", "b"}));

    b->stop();
    inner->stop();
    d.frame();
    order.clear();
    uint64_t walks = d.stage().clipOrderWalks();
    for (int i = 0; i < 50; ++i) d.frame();
    EXPECT_EQ(d.stage().clipOrderWalks(), walks);
    EXPECT_EQ(std::count(order.begin(), order.end(), "b") + std::count(order.begin(), order.end(), "inner"), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), "late"), 50);
    EXPECT_TRUE(d.stage().anyClipPlaying());
    a->stop(), late->stop();
    d.frame();
    EXPECT_FALSE(d.stage().anyClipPlaying());
}
