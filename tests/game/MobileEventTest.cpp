// The life of the application through the real input path of the booted game: the exit
// question on Back, Home and "Exit Game", over the item bar and its own questions, and the
// background mode on a real deactivation.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "GameHarness.h"
#include "TestScenes.h"
#include "game/ConfirmPanel.h"
#include "game/constants/ItemViewType.h"
#include "game/mobile/MobileEventManager.h"
#include "game/navigation/Navigation.h"
#include "game/managers/Inventory.h"

namespace {

using game::ItemManager;
using game::MobileEventManager;
using game::Navigation;

const char* kExitCn = "你确认要退出游戏么？";
const char* kExitEn = "Are you sure to exit this game?";

// The base boots the game, and the constructor runs it until idle, so each test starts from a game
// at rest. The two kinds of question hang in different places: the exit question is a direct child
// of the stage, the item manager's own question a child of main.
struct Lifecycle : harness::BootedGame {
    Lifecycle() { driver.runUntilIdle(); }

    MobileEventManager& mobile() { return MobileEventManager::getInstance(); }
    ItemManager& items() { return ItemManager::getInstance(); }
    game::Inventory& held() { return game::Inventory::getInstance(); }
    Navigation* nav() { return items().navigation(); }
    void settle(int n = 30) { driver.advanceFrames(n); }

    // Sends a key as the backend does; answers whether its default was suppressed.
    bool key(eng::Key k) {
        // Stays false if the driver never calls back, so a true result proves that the key was
        // handled. The callback must run inside driver.key, as it writes to a local.
        bool prevented = false;
        driver.key(k, [&](bool p) { prevented = p; });
        return prevented;
    }
    // Counts by walking the stage's children, because a lookup by name would hide a second panel
    // opened by a repeated key.
    int exitPanels() {
        int n = 0;
        for (int i = 0; i < driver.stage().numChildren(); ++i)
            if (driver.stage().getChildAt(i)->name() == "exitPanel") ++n;
        return n;
    }
    game::ConfirmPanel* exitPanel() {
        return dynamic_cast<game::ConfirmPanel*>(driver.stage().getChildByName("exitPanel"));
    }
    game::ConfirmPanel* itemPanel() {
        return dynamic_cast<game::ConfirmPanel*>(main->getChildByName("confirmPanel"));
    }
    // Taps only where the object can really be reached. A null or fully covered object gives false
    // and no tap, which lets a test prove that one panel covers another.
    bool tapObject(eng::DisplayObject* o) {
        eng::Point p;
        if (!o || !driver.reachablePoint(o, p)) return false;
        driver.tap(p.x, p.y);
        return true;
    }
    bool answerExit(bool confirm) {
        settle(15);  // the links wait for the fade-in
        // Looked up only after the wait, so a panel still being added is found. With no panel the
        // answer is false and nothing is tapped.
        auto* p = exitPanel();
        bool tapped = p && tapObject(confirm ? p->confirmLink() : p->cancelLink());
        settle(15);
        return tapped;
    }
    bool quitAsked() const { return eng::services().app->quitRequested(); }
    // The level the fade works on, from 0 to 1, as opposed to applied(), which reads the volume
    // that arrived at the underlying sound object.
    double master() { return game::SoundManager::getInstance().getSoundById("application")->getOwnST(); }
    double applied(const char* id) {
        return game::SoundManager::getInstance().getSoundById(id)->getRef()->soundVolume();
    }
};

// ---- the exit question ----

TEST(ExitQuestion, BackAndHomeAskOnceAndAskAgainAfterCancel) {
    // A new game for each key, so that the quit confirmed for Back can't count for Home.
    for (eng::Key k : {eng::Key::Back, eng::Key::Home}) {
        Lifecycle g;
        const char* name = k == eng::Key::Back ? "Back" : "Home";
        EXPECT_TRUE(g.key(k)) << name << ": the default would leave the game";
        // No frame runs between the two presses, so the second must be suppressed without opening
        // a second panel.
        EXPECT_TRUE(g.key(k)) << name << ": swallowed while the question is open";
        g.settle();
        EXPECT_EQ(g.exitPanels(), 1) << name;
        ASSERT_TRUE(g.answerExit(false)) << name;
        EXPECT_EQ(g.exitPanels(), 0) << name;
        EXPECT_FALSE(g.quitAsked()) << name;
        EXPECT_TRUE(g.key(k)) << name;
        g.settle(2);
        EXPECT_EQ(g.exitPanels(), 1) << name << ": asks again after Cancel";
        ASSERT_TRUE(g.answerExit(true)) << name;
        EXPECT_TRUE(g.quitAsked()) << name;
    }
}

TEST(ExitQuestion, SpeaksTheChosenLanguageAndChineseBeforeAnyChoice) {
    struct Case {
        const char* choice;  // the loader's button, or none
        const char* text;
    };
    // With no button tapped the game is still on its loader, and the question must already have a
    // language to fall back on.
    for (const Case& c : {Case{nullptr, kExitCn}, Case{"enBtn", kExitEn}, Case{"cnBtn", kExitCn}}) {
        Lifecycle g;
        if (c.choice) {
            ASSERT_TRUE(g.driver.tapPath(c.choice)) << c.choice;
            g.settle(5);
        }
        g.key(eng::Key::Back);
        g.settle(2);
        ASSERT_TRUE(g.exitPanel());
        EXPECT_EQ(g.exitPanel()->text(), c.text) << (c.choice ? c.choice : "no choice");
    }
}

TEST(ExitQuestion, TheTitlesExitCallAsksLikeBack) {
    Lifecycle g;
    g.mobile().readyExitApp();
    g.mobile().readyExitApp();
    g.settle(2);
    EXPECT_EQ(g.exitPanels(), 1);
    EXPECT_TRUE(g.mobile().available());
    g.answerExit(true);
    EXPECT_TRUE(g.quitAsked());
}

// The booted game with a test room and a full item bar over it.
struct OverTheBar : Lifecycle {
    OverTheBar() {
        // The clip library is shared by the whole process while the game is booted anew for each
        // test, so the test content is loaded only once.
        static bool loaded = false;
        if (!loaded) {
            loaded = true;
            eng::ClipLibrary::shared().loadDirectory(std::filesystem::path(__FILE__).parent_path() / "content");
        }
        auto layer = main->sceneStage();
        auto loader = std::dynamic_pointer_cast<game::Scene>(layer->childPtr(layer->getChildAt(0)));
        game::GameStatus::getInstance().language = "en";
        // The room replaces the loader directly, without a tap on a language button; that is why
        // the language is set by hand just before.
        game::SceneManager::getInstance().switchScene(loader, std::make_shared<testscenes::TestRoom>("House12"));
        settle(60);
        // The items go straight into the inventory, without their pick-up, and before the bar is
        // opened by the tap below.
        for (auto k : {"hook", "diary", "meat", "plane", "wine", "plate", "cup", "key0", "key1"})
            held().itemList.push_back(k);
        tapObject(items().itemButton());
        settle(20);
    }
    bool tapIcon(const std::string& k) { return tapObject(nav() ? nav()->navigatorFor(k) : nullptr); }
    bool choose(const std::string& a) {
        return tapObject(nav() && nav()->menu ? nav()->menu->getChildByName(a) : nullptr);
    }
};

TEST(ExitQuestion, RestsTheItemBarAndCancelGivesBackWhatRan) {
    struct Case {
        const char* name;
        std::function<void(OverTheBar&)> reach;
    };
    const Case cases[] = {
        {"browsing", [](OverTheBar& g) { g.settle(5); }},
        {"zooming", [](OverTheBar& g) { g.tapIcon("meat"); g.settle(3); }},
        {"viewing the menu", [](OverTheBar& g) { g.tapIcon("meat"); g.settle(40); }},
        {"waiting for the second item", [](OverTheBar& g) {
             g.tapIcon("meat");
             g.settle(40);
             g.choose("combine");
             g.settle(40);
         }},
    };
    for (const Case& c : cases) {
        OverTheBar g;
        ASSERT_EQ(g.items().barState(), ItemManager::BarState::Open) << c.name;
        c.reach(g);
        // Taken before the key, as the question stops everything: a default Activity means that
        // nothing runs.
        const Navigation::Activity before = g.nav()->activity();
        g.key(eng::Key::Back);
        g.settle(1);
        EXPECT_EQ(g.nav()->activity(), Navigation::Activity{}) << c.name << ": at rest under the question";
        g.settle(20);
        // What runs as the question goes, before the resumed motions move on.
        std::optional<Navigation::Activity> after;
        // Read inside the CLOSE event because answerExit runs further frames after its tap, in
        // which a resumed zoom could already have ended. The optional also shows whether the event
        // came at all.
        auto seen = g.exitPanel()->addEventListener(game::FadeSprite::CLOSE,
                                                    [&](eng::Event&) { after = g.nav()->activity(); });
        ASSERT_TRUE(g.answerExit(false)) << c.name;
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(*after, before) << c.name;
    }
    // Waiting for the second item, the strip takes taps again after Cancel.
    OverTheBar g;
    // Index 3 is the "waiting for the second item" case, so the order of the table matters here.
    cases[3].reach(g);
    g.key(eng::Key::Back);
    g.answerExit(false);
    ASSERT_TRUE(g.tapIcon("diary"));
    g.settle(15);
    ASSERT_TRUE(g.itemPanel()) << "the combine question";
}

TEST(ExitQuestion, OverTheItemManagersOwnQuestionCancelLeavesItsRest) {
    OverTheBar g;
    g.tapIcon("meat");
    g.settle(40);
    g.choose("combine");
    g.settle(40);
    // Recorded before the second item is tapped, since the combine question that follows stops the
    // bar by itself.
    const Navigation::Activity moving = g.nav()->activity();
    ASSERT_TRUE(g.tapIcon("wine"));
    g.settle(15);
    ASSERT_TRUE(g.itemPanel());
    g.key(eng::Key::Back);
    g.settle(2);
    ASSERT_TRUE(g.exitPanel());
    // Above every layer of the game, the item manager's question included.
    auto& stage = g.driver.stage();
    EXPECT_GT(stage.getChildIndex(g.exitPanel()), stage.getChildIndex(g.main.get()));
    EXPECT_FALSE(g.tapObject(g.itemPanel()->cancelLink())) << "the exit question covers it";
    ASSERT_TRUE(g.answerExit(false));
    // The two questions nest: the exit question found the bar already at rest, so its Cancel gives
    // back just that rest. Only the inner question's Cancel may bring back the recorded activity.
    EXPECT_EQ(g.nav()->activity(), Navigation::Activity{}) << "the combine question still holds the bar";
    ASSERT_TRUE(g.itemPanel());
    ASSERT_TRUE(g.tapObject(g.itemPanel()->cancelLink()));
    g.settle(15);
    EXPECT_EQ(g.nav()->activity(), moving) << "the combine question gives back what it stopped";
}

// ---- the background ----

TEST(Background, ADeactivationFadesOutThenAllButStopsTheLoopAndActivationRestoresBoth) {
    Lifecycle g;
    const double rate = g.driver.stage().frameRate();
    ASSERT_DOUBLE_EQ(g.master(), 1);
    g.driver.setActive(false);
    g.driver.advanceMs(1000);
    // Half of the two seconds gives 1 - 1000/2000 = 0.5; the tolerance of 0.05 equals 100 ms of
    // fade.
    EXPECT_NEAR(g.master(), 0.5, 0.05) << "linear over 2 s";
    EXPECT_NEAR(g.applied("application"), 0.5, 0.05) << "the root's own volume, which every sound follows";
    EXPECT_DOUBLE_EQ(g.driver.stage().frameRate(), rate) << "the fade needs its frames";
    // 2100 ms in all, just past the end of the fade; the frame rate may drop only then.
    g.driver.advanceMs(1100);
    EXPECT_DOUBLE_EQ(g.master(), 0);
    EXPECT_TRUE(g.mobile().inBackground());
    EXPECT_LE(g.driver.stage().frameRate(), 0.001) << "all but stopped";
    g.driver.setActive(true);
    // A single frame must be enough to bring the rate back, while the volume takes its two seconds
    // again.
    g.driver.frame();
    EXPECT_DOUBLE_EQ(g.driver.stage().frameRate(), rate);
    EXPECT_FALSE(g.mobile().inBackground());
    g.driver.advanceMs(1000);
    EXPECT_NEAR(g.master(), 0.5, 0.05);
    g.driver.advanceMs(1100);
    EXPECT_DOUBLE_EQ(g.master(), 1);
}

TEST(Background, ComingBackDuringTheFadeKeepsTheRateAndFadesUpFromWhereItIs) {
    Lifecycle g;
    const double rate = g.driver.stage().frameRate();
    g.driver.setActive(false);
    g.driver.advanceMs(500);
    // Sent at 0.75. A fade begun again from there would stand at about 0.56 after the next 500 ms,
    // and one begun again from 1 at 0.75, both outside the tolerance around 0.5.
    g.driver.setActive(false);  // a second notice changes nothing
    g.driver.advanceMs(500);
    const double reached = g.master();
    EXPECT_NEAR(reached, 0.5, 0.05);
    g.driver.setActive(true);
    // Long enough for the way up and also for the abandoned fade-out to have ended, so a leftover
    // step that lowers the rate would show.
    g.driver.advanceMs(3000);
    EXPECT_DOUBLE_EQ(g.master(), 1);
    EXPECT_DOUBLE_EQ(g.driver.stage().frameRate(), rate) << "never lowered";
}

TEST(Background, TheHomeKeyInFrontAsksAndLeavesSoundAndLoopAlone) {
    Lifecycle g;
    const double rate = g.driver.stage().frameRate();
    EXPECT_TRUE(g.key(eng::Key::Home));
    // Longer than the two-second fade, so a fade wrongly started by the key would have reached its
    // end.
    g.driver.advanceMs(3000);
    EXPECT_FALSE(g.mobile().inBackground());
    EXPECT_DOUBLE_EQ(g.master(), 1);
    EXPECT_DOUBLE_EQ(g.driver.stage().frameRate(), rate);
    EXPECT_EQ(g.exitPanels(), 1);
}

// ---- without an application to leave ----

class BrowserPage : public eng::Application {
public:
    // The one answer that differs from the base application; with it the event manager is expected
    // to be unavailable.
    std::string playerType() const override { return "PlugIn"; }
};

TEST(ExitQuestion, WithoutAnApplicationNothingAnswers) {
    harness::GameServices services;
    // Replaced before the driver and Main are made, so the whole game starts up with this
    // application. For that reason the test boots by hand and doesn't use Lifecycle.
    eng::services().app = std::make_shared<BrowserPage>();
    eng::HeadlessDriver driver;
    eng::ClipLibrary::shared();
    auto main = std::make_shared<game::Main>();
    driver.stage().addChild(main);
    driver.runUntilIdle();
    auto& mobile = MobileEventManager::getInstance();
    EXPECT_FALSE(mobile.available());
    // Starts as true, the opposite of the expected result, so the callback must really have run
    // and said false.
    bool prevented = true;
    driver.key(eng::Key::Back, [&](bool p) { prevented = p; });
    EXPECT_FALSE(prevented) << "Back keeps its default";
    mobile.readyExitApp();
    driver.setActive(false);
    // Past the length of a fade: the exit call and the deactivation before it must have left
    // neither a panel nor a lower volume.
    driver.advanceMs(2500);
    EXPECT_EQ(driver.stage().getChildByName("exitPanel"), nullptr);
    EXPECT_DOUBLE_EQ(game::SoundManager::getInstance().getSoundById("application")->getOwnST(), 1);
    // Takes the game off the stage while the driver and the services still exist; locals are
    // destroyed in reverse order, main first.
    driver.stage().removeChildren();
}

}  // namespace
