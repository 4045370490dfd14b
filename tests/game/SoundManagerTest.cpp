// The mixer: volumes through the parent rule, fades and cross-fades on the frame clock.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "game/utils/MusicClip.h"
#include "game/utils/SoundType.h"

using game::FadeOptions;
using game::SoundManager;

namespace {

// Checks how the mixer combines and moves volumes, using a plain master source and two music clips
// registered as its children. A child's audible volume is its own volume times the master's, so
// the tests read both the stored own value and what reaches the source. Fades advance only as the
// headless driver steps frames, so a test requests a fade, moves the clock and then compares. The
// master is registered first and the clips name it as parent.
struct Master : game::SoundSource {
    // Starts at 1, so the 0 seen after registration must have been written through setSoundVolume.
    double v = 1;
    double soundVolume() const override { return v; }
    void setSoundVolume(double x) override { v = x; }
    std::string soundKind() const override { return game::SoundType::DISPLAY_OBJECT; }
};

struct SoundFixture : ::testing::Test {
    harness::GameServices services;
    eng::HeadlessDriver d;  // 24 fps
    SoundManager& sm = SoundManager::getInstance();
    std::shared_ptr<Master> master = std::make_shared<Master>();
    std::shared_ptr<game::MusicClip> start = std::make_shared<game::MusicClip>("StartSound");
    std::shared_ptr<game::MusicClip> house = std::make_shared<game::MusicClip>("SceneSound01");

    SoundFixture() {
        sm.registerSound(master, "application", false, true, 1);
        sm.registerSound(start, "start", false, true, 1, "application");
        sm.registerSound(house, "house", false, true, 1, "application");
    }
    // The own volume, before the parent's factor. An unknown id yields an empty item, so pass only
    // registered ids.
    double own(const char* id) { return sm.getSoundById(id)->getOwnST(); }
};

TEST_F(SoundFixture, EverythingStartsSilentAndTheMasterFadesInOverTwoSeconds) {
    EXPECT_EQ(master->v, 0);
    EXPECT_EQ(start->soundVolume(), 0);
    EXPECT_FALSE(start->started());  // waits on frame 1
    sm.fade("application", -1, 1);
    d.advanceMs(1000);
    // Halfway through the default two seconds. One frame moves the volume by 1/48, about 0.021, so
    // the tolerance allows for a single frame.
    EXPECT_NEAR(master->v, 0.5, 0.03);
    d.advanceMs(1100);
    EXPECT_DOUBLE_EQ(master->v, 1);
}

TEST_F(SoundFixture, TitleMusicThenARoomCrossFadeOnTheWorkedNumbers) {
    sm.fade("application", -1, 1, FadeOptions{0.0, {}});
    d.frame();
    sm.fade("start", -1, 0.5, FadeOptions{3.0, {}});
    // fade() leaves currentId alone, so it is set by hand here; cross() then takes "start" down
    // from 0.5 while "house" rises.
    sm.currentId = "start";
    EXPECT_TRUE(start->started());
    d.advanceMs(3050);
    EXPECT_DOUBLE_EQ(own("start"), 0.5);
    EXPECT_DOUBLE_EQ(start->soundVolume(), 0.5);  // times the master volume 1

    sm.cross("house");
    EXPECT_EQ(sm.currentId, "house");
    d.advanceMs(1000);
    EXPECT_NEAR(own("house"), 0.5, 0.03);
    EXPECT_NEAR(own("start"), 0.25, 0.02);
    d.advanceMs(1050);
    EXPECT_DOUBLE_EQ(own("house"), 1);
    EXPECT_DOUBLE_EQ(own("start"), 0);
    EXPECT_TRUE(start->started());  // faded out, never stopped

    // A cutscene lowers the room music; the next room only fades it up again.
    sm.fade(sm.currentId, -1, 0);
    d.advanceMs(2050);
    EXPECT_DOUBLE_EQ(own("house"), 0);
    // Crossing to the id that is already current must raise it, not fade it out as the outgoing
    // music.
    sm.cross("house");
    d.advanceMs(2050);
    EXPECT_DOUBLE_EQ(own("house"), 1);
    EXPECT_DOUBLE_EQ(own("start"), 0);
    EXPECT_EQ(sm.currentId, "house");
}

TEST_F(SoundFixture, MusicFollowsTheMasterOnEveryStep) {
    sm.fade("house", 1, 1, FadeOptions{0.0, {}});
    d.frame();
    ASSERT_DOUBLE_EQ(own("house"), 1);
    sm.fade("application", 0, 1, FadeOptions{1.0, {}});
    for (int i = 0; i < 24; ++i) {
        d.frame();
        // Exact equality on every frame: the child has to be updated in the same frame as the
        // master, not one later.
        EXPECT_DOUBLE_EQ(house->soundVolume(), master->v * own("house"));
    }
    sm.fade("application", -1, 0.5, FadeOptions{0.0, {}});
    d.frame();
    EXPECT_DOUBLE_EQ(house->soundVolume(), 0.5);
}

TEST_F(SoundFixture, AFadeToZeroStartsAWaitingClipSilently) {
    sm.fade("house", -1, 0);
    EXPECT_TRUE(house->started());
    EXPECT_EQ(house->currentFrame(), 2);
    auto log = services.audio->log();
    EXPECT_NE(std::find(log.begin(), log.end(), "play SceneSound01 loops=-1 volume=0"), log.end());
}

TEST_F(SoundFixture, ASecondFadeStartsWhereTheFirstStands) {
    sm.fade("start", 0, 1, FadeOptions{2.0, {}});
    d.advanceMs(1000);
    double mid = own("start");
    sm.fade("start", -1, 0, FadeOptions{1.0, {}});
    EXPECT_DOUBLE_EQ(own("start"), mid);
    d.frame();
    EXPECT_LT(own("start"), mid);
    // Runs past the end of both fades: about 2140 ms have gone since the first began, so had it
    // survived its 2000 ms it would have left the volume at 1.
    d.advanceMs(1100);
    EXPECT_DOUBLE_EQ(own("start"), 0);  // the first fade did not come back
}

TEST_F(SoundFixture, AnExplicitStartVolumeJumpsThere) {
    sm.fade("start", 0.8, 0.8, FadeOptions{0.0, {}});
    d.frame();
    sm.fade("start", 0.3, 1, FadeOptions{1.0, {}});
    EXPECT_DOUBLE_EQ(own("start"), 0.3);
}

TEST_F(SoundFixture, RegisteringAnIdAgainSwapsOnlyTheSource) {
    sm.fade("start", -1, 0.5, FadeOptions{0.0, {}});
    d.frame();
    auto other = std::make_shared<game::MusicClip>("EndingSound");
    // No parent is given and 0.7 is passed, yet the item keeps its parent, its own volume and a
    // super volume of 1.
    sm.registerSound(other, "start", false, true, 0.7);
    auto item = sm.getSoundById("start");
    EXPECT_EQ(item->getRef().get(), other.get());
    EXPECT_DOUBLE_EQ(item->getOwnST(), 0.5);
    EXPECT_DOUBLE_EQ(item->getSuperVolume(), 1);
    EXPECT_EQ(item->getParent(), sm.getSoundById("application"));
    EXPECT_DOUBLE_EQ(other->soundVolume(), 0);  // muted until the next fade or update
    EXPECT_EQ(sm.sounds().size(), 3u);
}

TEST_F(SoundFixture, UnknownIdsDoNothingButCrossStillSetsTheCurrentMusic) {
    sm.fade("nothing", -1, 1);
    EXPECT_FALSE(sm.getSoundById("nothing"));
    sm.removeSoundById("nothing");
    sm.cross("nothing");
    EXPECT_EQ(sm.currentId, "nothing");
    EXPECT_EQ(sm.sounds().size(), 3u);
}

}  // namespace
