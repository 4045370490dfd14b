// The window's title follows the language the player picks on the loader, and the title
// screen's plate names the game the same.
#include <gtest/gtest.h>

#include "engine/display/TextField.h"
#include "game/GameHarness.h"

namespace {

TEST(WindowTitle, FollowsTheLanguageChosenOnTheLoader) {
    struct Case {
        const char* button;
        const char* title;
        const char* plate;
    } cases[] = {{"enBtn", "Doctor's House", "title/nameEn"}, {"cnBtn", "医生的房子", "title/nameCn"}};
    for (const Case& c : cases) {
        // Made anew for each case, because the first title check expects the default language and
        // not the one picked in the case before.
        harness::GameServices services;
        auto app = std::make_shared<eng::Application>();
        // The harness's services are copied and only the application is replaced, so the rest stay
        // as installed. This comes before Main is built, so that its title goes to this object.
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
        driver.runUntilIdle(24 * 20);
        // Null both when the path finds nothing and when it finds something other than a text
        // field.
        auto* plate = dynamic_cast<eng::TextField*>(driver.findPath(c.plate));
        ASSERT_TRUE(plate) << c.plate;
        EXPECT_EQ(plate->text(), c.title);
        driver.stage().removeChildren();
    }
}

}  // namespace
