// The short sounds of the player's actions, heard through the real input path of the booted
// game, and governed by the master volume as the music is: a sound still playing falls silent
// with the background fade and comes back with the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HouseHarness.h"
#include "game/managers/Flags.h"
#include "game/utils/Effects.h"
#include "game/utils/SoundManager.h"

namespace {

struct Heard : house::House {
    // The sounds played since the last call, in order.
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (auto& e : services.audio->events())
            if (e.kind == eng::SilentAudioService::Event::Kind::Play) out.push_back(e.name);
        services.audio->clearEvents();
        return out;
    }
    void type(const std::string& digits) {
        for (char d : digits) ASSERT_TRUE(tap(std::string("btn") + d));
    }
};

using Sounds = std::vector<std::string>;

TEST(Effects, DoorsAndKeypadsAreHeard) {
    Heard h;
    ASSERT_TRUE(h.enter("House03", "1"));
    h.played();
    ASSERT_TRUE(h.tap("doorBtn02"));  // no key yet
    EXPECT_EQ(h.played(), Sounds{"rattle"});
    h.set("isKey0");
    ASSERT_TRUE(h.tap("doorBtn02"));  // the key turns
    EXPECT_EQ(h.played(), Sounds{"opendoor"});

    // A digit clicks; the digit that completes a wrong code is the wrong code's sound, and the
    // one that completes the right code the right one's (then the unlocking cutscene's own).
    h.status().set(game::Flags::pswdOnPaper, "318862");
    ASSERT_TRUE(h.enter("House01_0", "1"));
    h.played();
    h.type("31886");
    EXPECT_EQ(h.played(), Sounds(5, "keypad"));
    h.type("3");
    EXPECT_EQ(h.played(), Sounds{"codewrong"});
    h.type("1");
    EXPECT_EQ(h.played(), Sounds{"keypad"});
    ASSERT_TRUE(h.enter("House01_0", "1"));
    h.played();
    h.type("318862");
    EXPECT_EQ(h.played(), (Sounds{"keypad", "keypad", "keypad", "keypad", "keypad", "coderight"}));
}

TEST(Effects, TheQuestionsAreHeard) {
    Heard h;
    ASSERT_TRUE(h.enter("House03", "1"));
    h.played();
    h.driver.key(eng::Key::Back);  // the exit question
    EXPECT_EQ(h.played(), Sounds{"question"});
}

TEST(Effects, APlayingSoundFollowsTheMasterVolumeIntoTheBackgroundAndBack) {
    Heard h;
    ASSERT_TRUE(h.enter("House03", "1"));
    ASSERT_TRUE(h.tap("doorBtn02"));
    ASSERT_EQ(h.services.audio->volumesOf("rattle"), std::vector<double>{1.0});

    h.driver.setActive(false);
    h.driver.advanceMs(2500);  // the master's two-second fade
    EXPECT_EQ(h.services.audio->volumesOf("rattle"), std::vector<double>{0.0});
    game::playEffect("page");  // one that starts meanwhile starts silent
    EXPECT_EQ(h.services.audio->volumesOf("page"), std::vector<double>{0.0});

    h.driver.setActive(true);
    h.driver.advanceMs(2500);
    EXPECT_EQ(h.services.audio->volumesOf("rattle"), std::vector<double>{1.0});
    EXPECT_EQ(h.services.audio->volumesOf("page"), std::vector<double>{1.0});
}

}  // namespace
