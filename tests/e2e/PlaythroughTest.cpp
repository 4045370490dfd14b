// The whole story played as a player plays it, through the real input path, from the loader to
// the walkthrough screen: straight through in both languages, quitting and continuing the saved
// game on the way, and restarting from the item bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/playthrough/Playthrough.h"
#include "engine/backends/desktop/FileStoreService.h"
#include "engine/backends/headless/FakeHttpService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#include "game/managers/Flags.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/utils/Singleton.h"

namespace fs = std::filesystem;

namespace {

// One start of the program on a data folder; destroying it is quitting.
struct Start {
    std::shared_ptr<eng::FileStoreService> files;
    std::shared_ptr<eng::SilentAudioService> audio;
    eng::Services previous;
    eng::TraceSink previousSink;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::unique_ptr<play::HeadlessHand> hand;
    std::shared_ptr<game::Main> main;

    explicit Start(const fs::path& dir) {
        files = std::make_shared<eng::FileStoreService>(dir);
        std::string why;
        EXPECT_TRUE(files->lock(&why)) << why;
        eng::Services s;
        audio = std::make_shared<eng::SilentAudioService>();
        s.audio = audio;
        s.stores = files;
        s.http = std::make_shared<eng::FakeHttpService>();
        previous = eng::installServices(s);
        previousSink = eng::setTraceSink([](std::string_view) {});
        game::resetAllSingletons();
        eng::ClipLibrary::shared();
        driver = std::make_unique<eng::HeadlessDriver>();
        hand = std::make_unique<play::HeadlessHand>(*driver);
        main = std::make_shared<game::Main>();
        driver->stage().addChild(main);
    }
    ~Start() {
        driver->stage().removeChildren();
        main.reset();
        hand.reset();
        driver.reset();
        game::resetAllSingletons();
        eng::setTraceSink(previousSink);
        eng::installServices(previous);
    }
    static std::string current() { return game::SceneManager::getInstance().currentSceneId().value_or("(none)"); }
};

class Story : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dh-story-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays on to the named mark.
    void playTo(play::Player& p, const std::string& mark) {
        std::string reached;
        ASSERT_TRUE(p.playToMark(&reached)) << p.error() << "\n" << log.str();
        ASSERT_EQ(reached, mark);
    }
    // Quits, starts the program again on the same folder and continues the saved game.
    std::unique_ptr<Start> continueGame(std::unique_ptr<Start> running, play::Player& p, const std::string& lang,
                                        const std::string& expected) {
        running.reset();
        auto next = std::make_unique<Start>(dir);
        p.setHand(next->hand.get());
        EXPECT_TRUE(p.tap(lang + "Btn")) << p.error();
        EXPECT_TRUE(p.tap("continuebtn")) << p.error();
        next->driver->advanceFrames(30);
        EXPECT_EQ(Start::current(), expected);
        return next;
    }
    fs::path dir;
    std::ostringstream log;
};

TEST_F(Story, PlaysFromTheLoaderToTheWalkthroughScreenInEachLanguage) {
    for (const char* lang : {"en", "cn"}) {
        SCOPED_TRACE(lang);
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto game = std::make_unique<Start>(dir);
        play::Player player(play::parseRoute(play::storyRoute()), lang);
        player.setHand(game->hand.get());
        player.setLog(&log);
        ASSERT_TRUE(player.playAll()) << player.error() << "\n" << log.str();
        EXPECT_EQ(Start::current(), "FeatureMovie");
        EXPECT_EQ(game::GameStatus::getInstance().language, lang);
        // What was read off the screen is what the game holds.
        EXPECT_EQ(player.remembered("pad"), "42051397");
        EXPECT_EQ(player.remembered("keyholes"), "key3 key6 key1 key4 key0 key5 key2");
        EXPECT_EQ(player.paperPassword().size(), 6u);
        // The credits cleared the saved game: the next start has nothing to continue.
        EXPECT_FALSE(game->files->open("velmont2")->get("savedata").has_value());
        // Every short sound the route's taps and cutscenes make was heard.
        std::set<std::string> heard;
        for (auto& e : game->audio->events())
            if (e.kind == eng::SilentAudioService::Event::Kind::Play) heard.insert(e.name);
        std::string missing;
        for (const char* s : {"pickup", "baropen", "barclose", "keypad", "coderight", "keyturn", "combine", "panel",
                              "opendoor", "throw", "planefall", "growl", "chain", "doorbreak", "eat", "dogfall",
                              "slam", "padlock", "blow", "ringing", "water", "mirror", "breath", "phone"})
            if (!heard.count(s)) missing += std::string(" ") + s;
        EXPECT_EQ(missing, "") << "not heard on the way";
    }
}

TEST_F(Story, QuitAndContinueAlongTheWayAndRestartFromTheItemBar) {
    auto game = std::make_unique<Start>(dir);
    play::Player player(play::parseRoute(play::storyRoute()), "cn");
    player.setHand(game->hand.get());
    player.setLog(&log);
    // Quit right after each of these arrivals, and continue there.
    struct Stop { const char* mark; const char* room; };
    for (Stop s : {Stop{"hall", "House02"}, Stop{"dogOut", "House06"},
                   Stop{"dogDown", "House02"}}) {
        SCOPED_TRACE(s.mark);
        playTo(player, s.mark);
        ASSERT_EQ(Start::current(), s.room);
        game = continueGame(std::move(game), player, "cn", s.room);
        // The note the player read is the one the continued game has.
        EXPECT_EQ(game::GameStatus::getInstance().pswdOnPaper(), player.paperPassword());
    }
    // Quit while waking up after the attack: Continue plays the wake-up again.
    playTo(player, "attacked");
    for (int i = 0; i < 24 * 120 && Start::current() != "WakeUpMovie"; ++i) game->driver->frame();
    ASSERT_EQ(Start::current(), "WakeUpMovie");
    game->driver->advanceFrames(40);
    game = continueGame(std::move(game), player, "cn", "WakeUpMovie");

    // Midway, the restart button beside the item bar, confirmed: the loader; then Continue.
    playTo(player, "diary");
    ASSERT_TRUE(player.tap("quitbtn")) << player.error();  // beside the folded bar
    ASSERT_TRUE(player.confirm()) << player.error();
    game->hand->settle();
    EXPECT_EQ(Start::current(), "LoadScene");
    ASSERT_TRUE(player.tap("cnBtn")) << player.error();
    ASSERT_TRUE(player.tap("continuebtn")) << player.error();
    game->hand->settle();
    EXPECT_EQ(Start::current(), "House24");

    // In the keyhole close-up entered with a key in hand ("use_key"): Continue takes the
    // player back there with the key still to place.
    playTo(player, "keyholes");
    ASSERT_EQ(Start::current(), "House32_1");
    std::istringstream order(player.remembered("keyholes"));
    std::string first;
    order >> first;
    ASSERT_TRUE(player.zoom(first) && player.choose("use")) << player.error();
    game->hand->settle();
    ASSERT_EQ(game::GameStatus::getInstance().getText(game::Flags::currentSceneRoomId), "use_key");
    game = continueGame(std::move(game), player, "cn", "House32_1");
    game->hand->settle();
    EXPECT_EQ(game::GameStatus::getInstance().getText(game::Flags::currentSceneRoomId), "use_key");
    ASSERT_TRUE(player.tap("bg/btn0")) << player.error();  // the key goes in where it was going

    ASSERT_TRUE(player.playAll()) << player.error() << "\n" << log.str();
    EXPECT_EQ(Start::current(), "FeatureMovie");
}

}  // namespace
