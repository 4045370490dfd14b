// The subtitle line: reading times, replacement, clearing, and the door sound.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "engine/display/TextField.h"

using game::GameStatus;
using game::TextContentManager;

namespace {

// The layer's lifetime frames each test: it goes on the stage before init is given its raw
// pointer, and the destructor body empties the stage while the driver and the services, which are
// destroyed after it, still exist. The text manager is a singleton, so every test points it at its
// own new layer.
struct SubtitleFixture : ::testing::Test {
    harness::GameServices services;
    eng::HeadlessDriver d;
    std::shared_ptr<eng::Sprite> layer = std::make_shared<eng::Sprite>();
    TextContentManager& text = TextContentManager::getInstance();
    SubtitleFixture() {
        layer->setPosition(300, 400);
        d.stage().addChild(layer);
        text.init(layer.get());
    }
    ~SubtitleFixture() override { d.stage().removeChildren(); }
    // Null while no line is shown. The cast is unchecked, so the layer may hold nothing but
    // subtitle clips.
    eng::MovieClip* line() const {
        return layer->numChildren() ? static_cast<eng::MovieClip*>(layer->getChildAt(0)) : nullptr;
    }
    // Milliseconds from now until the shown line starts to fall (leaves its rest frame 8).
    double msUntilFall() {
        // Looks for at most 24 * 60 frames, a minute at 24 frames a second. The -1 for a line that
        // never falls is below every reading time, so the callers' lower bounds fail on it.
        double t0 = d.nowMs();
        for (int i = 0; i < 24 * 60; ++i) {
            d.frame();
            if (line() && line()->currentFrame() > 8) return d.nowMs() - t0;
        }
        return -1;
    }
};

TEST_F(SubtitleFixture, ReadingTimeDependsOnLengthAndLanguage) {
    struct Case {
        const char* lang;
        const char* key;
        // A second plus 60 ms for each character in English: "This door is locked" has 19, which
        // gives 2140 ms. Chinese counts 100 ms for each of 7, which gives 1700 ms.
        double ms;
    } cases[] = {{"en", "door_lock", 1000 + 19 * 60}, {"cn", "door_lock", 1000 + 7 * 100}};
    for (auto& c : cases) {
        GameStatus::getInstance().language = c.lang;
        text.updateDiaSubtitle(c.key);
        ASSERT_TRUE(text.timer());
        EXPECT_DOUBLE_EQ(text.timer()->delay(), c.ms) << c.lang;
        double fall = msUntilFall();
        // The fall starts on the first frame at or after the reading time.
        EXPECT_GE(fall, c.ms) << c.lang;
        // One frame lasts about 41.7 ms, and 1 ms is added for rounding: the 2140 ms line must
        // start to fall before about 2182.7 ms.
        EXPECT_LT(fall, c.ms + 1000.0 / 24 + 1) << c.lang;
        d.runUntilIdle();
        EXPECT_EQ(layer->numChildren(), 0) << "a fallen line leaves the layer";
    }
}

TEST_F(SubtitleFixture, TheLineIsCentredAndEndsAboveTheBottomEdge) {
    GameStatus::getInstance().language = "en";
    text.updateDiaSubtitle("door_lock");
    auto tf = dynamic_cast<eng::TextField*>(line()->find("tf/tf"));
    ASSERT_TRUE(tf);
    // The field holds a no-break space before the last word, while shownText below gives the same
    // sentence with plain spaces.
    EXPECT_EQ(tf->text(), "This door is\u00A0locked");  // a wrapped line never ends on one word
    EXPECT_DOUBLE_EQ(tf->x(), -tf->textWidth() / 2);
    EXPECT_DOUBLE_EQ(tf->height(), tf->textHeight() + 5);
    // The bottom edge, y plus height, thus lies 5 above the origin of the clip that holds the
    // field, however many lines the text wraps to.
    EXPECT_DOUBLE_EQ(tf->y(), -tf->height() - 5);
    EXPECT_EQ(text.shownText(), "This door is locked");
}

TEST_F(SubtitleFixture, ASecondLineReplacesTheFirstAndRestartsTheReadingTime) {
    GameStatus::getInstance().language = "en";
    text.updateDiaSubtitle("dog_block");
    // These 1500 ms must not count for the second line: its fall is measured from the replacement
    // and still needs the full 2140 ms.
    d.advanceMs(1500);
    text.updateDiaSubtitle("door_lock");
    EXPECT_EQ(layer->numChildren(), 1);
    EXPECT_EQ(text.shownText(), "This door is locked");
    double fall = msUntilFall();
    EXPECT_GE(fall, 1000 + 19 * 60);
}

TEST_F(SubtitleFixture, ALineWithoutAutoHideStaysUntilReplacedOrCleared) {
    GameStatus::getInstance().language = "en";
    text.updateItemSubtitle("hook");
    d.advanceMs(20000);
    EXPECT_EQ(text.shownText(), "A hook");
    text.updatePlaneSubtitle();
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(SubtitleFixture, ClearingWhileALineFallsRemovesItAtOnce) {
    GameStatus::getInstance().language = "en";
    text.updateDiaSubtitle("door_lock");
    // Called for its side effect: it returns on the first frame past 8, so the line is caught in
    // mid-fall.
    msUntilFall();
    ASSERT_TRUE(line());
    EXPECT_GT(line()->currentFrame(), 8);
    text.updatePlaneSubtitle();
    EXPECT_EQ(layer->numChildren(), 0);
    d.runUntilIdle();  // its FINISHED_OUTRO never comes and nothing breaks
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(SubtitleFixture, UnlockDoorMakesTheDoorSoundEvenWithAnEmptyText) {
    GameStatus::getInstance().language = "fr";  // no text in this language
    text.updateDiaSubtitle("unlock_door");
    EXPECT_EQ(layer->numChildren(), 0);
    auto log = services.audio->log();
    // Only the start of an entry is compared, so whatever the log writes after the sound's name
    // does not matter.
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("play opendoor", 0) == 0; }),
              log.end());
    EXPECT_EQ(game::VoiceManager::getInstance().lastVoiceId(), "unlock_door");
    // Without this the entry from unlock_door would still be in the log and the loop below would
    // find it.
    services.audio->clearEvents();
    text.updateDiaSubtitle("door_lock");
    for (auto& l : services.audio->log()) EXPECT_EQ(l.find("opendoor"), std::string::npos);
}

}  // namespace
