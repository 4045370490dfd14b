// The walkthrough screen driven through the real game, and the advert wrapper on the scripted
// advert extension.
#include <gtest/gtest.h>

#include "engine/backends/headless/FakeAdvertExtension.h"
#include "engine/display/TextField.h"
#include "game/GameHarness.h"
#include "game/event/EventBroadcaster.h"
#include "game/event/GlobalEvent.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/ServerManager.h"
#include "game/mobile/LumoAne.h"
#include "game/movies/house/FeatureMovie.h"
#include "game/navigation/TextLink.h"

namespace {

// Records each address in the order given and opens nothing; returning true tells the game that
// the page was opened.
struct Browser : eng::UrlOpener {
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// The booted game with a browser that records what it was given, at the walkthrough screen.
struct FeatureGame {
    std::shared_ptr<Browser> browser = std::make_shared<Browser>();
    harness::BootedGame game;
    FeatureGame() {
        // The game member has already installed its own services by now, so only the opener is
        // swapped in a copy of them. Installed earlier, the browser would be dropped, because
        // GameServices builds a new set and carries over only the files.
        auto s = eng::services();
        s.urls = browser;
        eng::installServices(s);
    }
    void enterFeature(const char* language) {
        game.driver.runUntilIdle();
        // An ASSERT in a helper leaves only the helper; the test that called it goes on, so the
        // tests check the scene themselves.
        ASSERT_TRUE(game.driver.tapPath(std::string(language) + "Btn"));
        game.driver.runUntilIdle();
        auto feature = game::SceneRegistry::getInstance().create(game::Scenes::FeatureMovie);
        ASSERT_TRUE(feature);
        ASSERT_TRUE(game::SceneManager::getInstance().switchDirect(feature));
    }
    std::string scene() const { return game::SceneManager::getInstance().currentSceneId().value_or(""); }
};

TEST(FeatureMovie, ShowsTheWalkthroughInEachLanguageAndOpensOnlyItsPages) {
    for (const char* language : {"cn", "en"}) {
        SCOPED_TRACE(language);
        FeatureGame f;
        f.enterFeature(language);
        f.game.driver.runUntilIdle(600);
        auto& d = f.game.driver;
        EXPECT_EQ(f.scene(), "FeatureMovie");
        auto* s2 = dynamic_cast<eng::MovieClip*>(d.findPath("s2"));
        ASSERT_TRUE(s2);
        EXPECT_EQ(s2->currentFrameLabel(), language);
        auto* text = dynamic_cast<eng::TextField*>(d.findPath("contenttext"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->htmlText(), f.game.text().getMovieText("feature"));
        EXPECT_NE(text->htmlText().find("<b>4.</b>"), std::string::npos) << "all four steps";
        auto* label = dynamic_cast<eng::TextField*>(d.findPath("backLink/labelText"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), std::string(language) == "cn" ? "返回" : "Back");

        // The tapping order matters, since the list of opened addresses is compared as a whole; s2
        // is the store link.
        for (const char* link : {"link0", "link1", "link2", "s2"}) ASSERT_TRUE(d.tapPath(link)) << link;
        d.advanceFrames(2);
        // The expected pages come from the game's own lookups, so this checks which link leads
        // where; that each is a web address is checked separately below.
        const std::vector<std::string> expected = {
            game::FeatureMovie::pageOf("link0"), game::FeatureMovie::pageOf("link1"),
            game::FeatureMovie::pageOf("link2"), game::FeatureMovie::storePageFor(game::ServerManager::OS)};
        EXPECT_EQ(f.browser->opened, expected);
        for (auto& url : f.browser->opened) EXPECT_TRUE(eng::isHttpUrl(url)) << url;
        EXPECT_EQ(f.scene(), "FeatureMovie") << "the game stays where it is";
    }
}

TEST(FeatureMovie, BackLeadsToAFreshLoaderOnlyOnceTheIntroIsOver) {
    FeatureGame f;
    f.enterFeature("en");
    auto& d = f.game.driver;
    // Until the intro's last frame, "Back" is inert: tap it on every frame until then.
    auto& sm = game::SceneManager::getInstance();
    // The bound of 200 frames ends the loop even if the intro never gets to frame 3.
    for (int i = 0; i < 200; ++i) {
        // Scene, stage and movie may not be there yet in the first frames, so each is tested
        // before the next is used; the tap's result is ignored.
        auto clip = sm.inScene() && sm.inScene()->stage() ? sm.inScene()->mainMovie() : nullptr;
        if (clip && clip->currentFrame() >= 3) break;
        d.tapPath("backLink");
        d.frame();
    }
    EXPECT_EQ(f.scene(), "FeatureMovie");
    d.runUntilIdle(600);
    // Marks the old record, so that the check after the return can tell a fresh one from it.
    game::GameStatus::getInstance().setField("isHook", true);
    ASSERT_TRUE(d.tapPath("backLink"));
    d.runUntilIdle();
    EXPECT_EQ(f.scene(), "LoadScene");
    // Either an absent field or a false one passes; hasField goes first so that the field is read
    // only when present.
    EXPECT_FALSE(game::GameStatus::getInstance().hasField("isHook") &&
                 game::GameStatus::getInstance().field("isHook").asBool())
        << "the loader starts from a fresh record";
    EXPECT_TRUE(f.game.services.http->requestedUrls().size() >= 2) << "the loader tracks again";
}

// The advert wrapper on a device whose extension a test scripts.
struct Adverts {
    std::shared_ptr<eng::FakeAdvertExtension> ext = std::make_shared<eng::FakeAdvertExtension>();
    harness::GameServices services;
    Adverts() {
        // The extension goes in after services is built, whose constructor has reset the
        // singletons, so the wrapper is first asked for with the extension in place.
        auto s = eng::services();
        s.adverts = ext;
        eng::installServices(s);
    }
    game::LumoAne& ane() { return game::LumoAne::getIns(); }
};

TEST(LumoAne, EveryInterstitialChanceIsUsedUpWhetherOrNotAVideoIsReady) {
    Adverts a;
    a.ane().initUnityAds("1234567", "");
    EXPECT_EQ(a.ext->gameId, "1234567");
    EXPECT_TRUE(a.ext->hasListener());
    struct Step {
        unsigned frequency;
        bool ready;
        unsigned countAfter;
        int shownAfter;
    };
    // One wrapper runs through all rows, so each starts from the count the last one left, and
    // shownAfter is a running total. In the seventh row the count of 1 becomes 2, which passes the
    // frequency of 1: a video is shown and the count returns to 0.
    const Step steps[] = {
        {1, false, 0, 0},  // not ready: the chance is gone, the count is back at 0
        {1, true, 0, 1},   // ready: shown
        {3, true, 1, 1},   // every third chance only
        {3, true, 2, 1},
        {3, true, 0, 2},
        {2, false, 1, 2},
        {1, true, 0, 3},   // a lower frequency than the count so far still takes the chance
        {0, true, 0, 4},   // a frequency of 0 is every chance, not none
    };
    for (const auto& s : steps) {
        a.ext->interstitialReady = s.ready;
        a.ane().showUnityAdVideo(s.frequency);
        EXPECT_EQ(a.ane().interAd_show_count, s.countAfter);
        EXPECT_EQ(a.ext->interstitialsShown, s.shownAfter);
    }
}

TEST(LumoAne, TheRewardNoticeGoesOutWhenAReadyVideoStarts) {
    Adverts a;
    a.ane().initUnityAds("1234567", "");
    int rewarded = 0;
    eng::ScopedConnection c = game::EventBroadcaster::getIns().addEventListener(
        game::GlobalEvent::VIDEO_REWARDED, [&](eng::Event&) { ++rewarded; });
    a.ane().showUnityRewardVideo();
    EXPECT_EQ(rewarded, 0) << "no video ready, no notice";
    a.ext->rewardReady = true;
    a.ane().showUnityRewardVideo();
    EXPECT_EQ(a.ext->rewardVideosShown, 1);
    // The notice is counted before VideoCompleted is sent below, so the reward follows the start
    // of the video and not its end.
    EXPECT_EQ(rewarded, 1);
    a.ext->notify(eng::AdvertExtension::Notice::VideoCompleted);
    EXPECT_EQ(a.ane().lastMessage(), "u3d_onVideoCompleted...");
}

TEST(LumoAne, WithoutAnAdvertServiceNothingIsShownAndASecondStartChangesNothing) {
    harness::GameServices services;  // the hub's stand-in: device not supported
    auto& ane = game::LumoAne::getIns();
    ane.initUnityAds("1234567", "");
    EXPECT_EQ(ane.lastMessage(), "not support device");
    EXPECT_EQ(ane.displayQuality(), "best");
    EXPECT_FALSE(ane.fillsScreen()) << "the desktop window keeps the stage's shape";
    ane.showUnityAdVideo();
    EXPECT_EQ(ane.interAd_show_count, 0u);
    ane.showUnityRewardVideo();
    ane.initUnityAds("7654321", "");
    // The first start counts even though the device was not supported, so the second id is turned
    // away.
    EXPECT_EQ(ane.lastMessage(), "initUnityAds: already started");
}

}  // namespace
