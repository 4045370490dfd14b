// The window's title follows the language the player picks on the loader.
#include <gtest/gtest.h>

#include "game/GameHarness.h"

namespace {

// Each case boots the game anew, so the first choice cannot carry over. The record starts in
// Chinese: enBtn shows the title changing, cnBtn shows it staying.
TEST(WindowTitle, FollowsTheLanguageChosenOnTheLoader) {
    struct Case {
        const char* button;
        const char* title;
    } cases[] = {{"enBtn", "Doctor's House"}, {"cnBtn", "医生的房子"}};
    for (const Case& c : cases) {
        harness::GameServices services;
        auto app = std::make_shared<eng::Application>();
        // Copies the installed services and replaces only the application, so the harness's other
        // services stay in use.
        eng::Services s = eng::services();
        s.app = app;
        eng::installServices(s);
        eng::HeadlessDriver driver;
        auto main = std::make_shared<game::Main>();
        driver.stage().addChild(main);
        EXPECT_EQ(app->title(), "医生的房子") << "before a language is chosen, the record's default";
        driver.runUntilIdle(24 * 10);
        ASSERT_TRUE(driver.tapPath(c.button));
        EXPECT_EQ(app->title(), c.title) << c.button;
        // Takes the game off the stage while the services it was started with still exist.
        driver.stage().removeChildren();
    }
}

}  // namespace
