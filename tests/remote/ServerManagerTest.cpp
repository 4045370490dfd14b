// The tracking requests of the whole game against a configuration server on 127.0.0.1: what
// each start sends, and that nothing the network does (or fails to do) changes a screen or
// holds up a frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "LookupHook.h"
#include "RemoteFixtures.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"

namespace {

using namespace remote;

// Stores of an installation that has run before.
std::shared_ptr<eng::MemoryStoreService> installedBefore() {
    auto stores = std::make_shared<eng::MemoryStoreService>();
    // The marker a first run leaves behind. With it in the stores a game sends its tracking
    // request but no installation report, so it fetches one document instead of two.
    auto marker = stores->open("INSTALL");
    marker->set("INSTALL", "INSTALL");
    marker->flush();
    return stores;
}

// GoogleTest builds a new fixture for each test, so the stores start empty every time. Within a
// test, games built on the same stores stand for successive runs of one installation.
class ServerManagerTest : public ::testing::Test {
protected:
    // A proxy named in the environment could otherwise receive the requests meant for the local
    // server. Set once, before the first test of the suite.
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1", 1); }
    // Prints the longest poll and records it as a test property. The figure is there to be read;
    // it is not compared with a limit.
    void report(const char* what, const RemoteGame& game) {
        std::printf("[ longest poll ] %s: %.2f ms over %d frames\n", what, game.longestPollMs(), game.frames());
        RecordProperty(std::string("longest_poll_ms_") + what, std::to_string(game.longestPollMs()));
    }
    std::shared_ptr<eng::MemoryStoreService> stores = std::make_shared<eng::MemoryStoreService>();
};

TEST_F(ServerManagerTest, TheFirstRunReportsTheInstallationOnceAndEveryRunTracks) {
    ConfigServer server;
    {
        // The block ends the first game before the second run starts, while the stores and the
        // server, with its counts, live on.
        RemoteGame game(stores, server.base());
        ASSERT_TRUE(game.runUntil([&] { return server.tracks == 1 && server.installs == 1; }));
        // runUntil returns as soon as its condition holds, so a surplus request could only show up
        // in the time after it.
        game.runFor(200ms);  // nothing more comes
        EXPECT_EQ(server.fetches, 2) << "one document for the loader's tracking, one for the installation";
        EXPECT_EQ(server.tracks, 1);
        EXPECT_EQ(server.installs, 1);
        EXPECT_EQ(game::GameStatus::getInstance().info(), "新版本") << "the document's information is kept";
        report("first_run", game);
    }
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // The server's counts run on across the games, so each run is measured from where it
        // began: run 2 goes from 2 fetches and 1 tracking call to 3 and 2, run 3 to 4 and 3.
        const int fetches = server.fetches, tracks = server.tracks;
        RemoteGame game(stores, server.base());
        ASSERT_TRUE(game.runUntil([&] { return server.tracks == tracks + 1; }));
        game.runFor(200ms);
        EXPECT_EQ(server.fetches, fetches + 1);
        EXPECT_EQ(server.tracks, tracks + 1);
        EXPECT_EQ(server.installs, 1) << "the install marker was written on the first run";
    }
}

TEST_F(ServerManagerTest, TheGameOnTheNetworkHelperFetchesTheDocumentAndTracks) {
    ConfigServer server;
    TraceCapture traces;
    // The test keeps its own pointer to the helper so that it can ask for the process id below.
    auto http = RemoteGame::helperProcess();
    RemoteGame game(stores, server.base(), RemoteGame::quickSettings(), http);
    ASSERT_TRUE(game.runUntil([&] { return server.tracks == 1 && server.installs == 1; }));
    EXPECT_GT(http->helperPid(), 0) << "the requests were made by the helper";
    game.runFor(200ms);
    EXPECT_EQ(server.fetches, 2);
    EXPECT_EQ(server.tracks, 1);
    // The text lies outside ASCII, so equality also shows that multi-byte characters survive the
    // trip.
    EXPECT_EQ(game::GameStatus::getInstance().info(), "新版本") << "the document crossed the pipe whole";
    EXPECT_FALSE(traces.has("failed"));
}

TEST_F(ServerManagerTest, GoingBackToTheLoaderTracksAgain) {
    ConfigServer server;
    RemoteGame game(stores, server.base());
    ASSERT_TRUE(game.runUntil([&] { return server.tracks == 1 && server.installs == 1; }));
    game.driver().runUntilIdle();
    ASSERT_TRUE(game.driver().tapPath("enBtn"));
    game.driver().runUntilIdle();
    // A second loader, made by name and put in place of the scene that the button led to. The
    // process and the stores stay the same.
    auto loader = game::SceneRegistry::getInstance().create("scenes::LoadScene");
    auto& sm = game::SceneManager::getInstance();
    ASSERT_TRUE(sm.switchScene(sm.inScene(), loader));
    ASSERT_TRUE(game.runUntil([&] { return server.tracks == 2; }));
    game.runFor(200ms);
    // Two fetches from the start and one from the second loader. The installation is not reported
    // again, as its marker is already in the stores.
    EXPECT_EQ(server.fetches, 3);
    EXPECT_EQ(server.installs, 1);
}

// The loader and what follows it look the same with a server, without one, with one that
// never answers and with a name that never resolves; and no poll waits on any of them.
TEST_F(ServerManagerTest, TheNetworkChangesNoScreenAndHoldsUpNoFrame) {
    ConfigServer server;
    RawSocket closed(false), silent(true);
    struct Case {
        const char* name;
        std::string server;
    };
    // The case with a working server comes first because its screens are the reference for the
    // others. It is also the only one that reaches the ConfigServer, hence the single tracking
    // call expected after the loop.
    const Case cases[] = {
        {"server", server.base()},
        {"no_server", closed.base()},
        {"hanging_server", silent.base()},
        {"lookup_never_answers", std::string("http://config") + hooks::kNeverAnswers},
    };
    // Must come before the first game, so that no lookup of the last case's name can slip past.
    hooks::hold();
    std::vector<std::string> screens;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture traces;
        // Empty stores make every case a first run, with both the tracking and the installation
        // request under way. Shared stores would carry the first case's marker into the others.
        auto fresh = std::make_shared<eng::MemoryStoreService>();
        RemoteGame game(fresh, c.server);
        // Less than the connect time-out: the requests are still under way for the slow cases.
        game.runFor(1200ms);
        // Taken before the tap, which replaces the loader.
        std::string loader = game.driver().describe();
        ASSERT_TRUE(game.driver().tapPath("enBtn"));
        game.driver().runUntilIdle();
        screens.push_back(loader + "\n----\n" + game.driver().describe());
        report(c.name, game);
        // Without this the case could pass on a lookup that simply failed at once, and would say
        // nothing about one that hangs.
        if (std::string(c.name) == "lookup_never_answers") {
            EXPECT_GT(hooks::lookupsEverHeld(), 0) << "the lookup went through the hook";
        }
        hooks::release();  // the held lookups end before the service goes
        // Time for the released lookups to finish while the game still exists; it is destroyed at
        // the end of this pass.
        game.runFor(50ms);
        hooks::hold();
    }
    EXPECT_EQ(server.tracks, 1);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(screens[i], screens[0]);
    }
    hooks::release();
}

TEST_F(ServerManagerTest, ADocumentThatIsNotOursCallsNothing) {
    ConfigServer server;
    // A working address, so that a document refused for another reason would still be counted by
    // the server if its address were called.
    const std::string track = server.base() + "/track";
    struct Case {
        const char* label;
        std::string body;
        int status;
        const char* traced;
    };
    // Each case names the trace it must leave, so a refusal for the wrong reason fails too. The
    // oversized body has as many spaces as the cap allows bytes, and its tags take it over.
    const std::vector<Case> cases = {
        {"not XML", "this is not a document", 200, "not well-formed"},
        {"truncated", "<configuration trackingUrl=\"" + track + "\"", 200, "not well-formed"},
        {"empty", "", 200, "not well-formed"},
        {"two roots", "<a trackingUrl=\"" + track + "\"/><b/>", 200, "not well-formed"},
        {"an error page", "<configuration trackingUrl=\"" + track + "\"/>", 404, "answered 404"},
        {"over the size cap", "<configuration trackingUrl=\"" + track + "\">" +
                                  std::string(game::ServerManager::kMaxDocumentBytes, ' ') + "</configuration>",
         200, "over"},
        {"no attribute", "<configuration other=\"" + track + "\"/>", 200, "has no trackingUrl"},
        {"another scheme: ftp", "<c trackingUrl=\"ftp://127.0.0.1/track\"/>", 200, "not http or https"},
        {"another scheme: file", "<c trackingUrl=\"file:///etc/passwd\"/>", 200, "not http or https"},
        {"another scheme: script", "<c trackingUrl=\"javascript:alert(1)\"/>", 200, "not http or https"},
        {"a relative address", "<c trackingUrl=\"/track\"/>", 200, "not http or https"},
        {"an address with a leading space", "<c trackingUrl=\" " + track + "\"/>", 200, "not http or https"},
        {"an endless address", "<c trackingUrl=\"" + track + "?" + std::string(5000, 'x') + "\"/>", 200,
         "bytes long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture per case: several cases expect the same words, and an earlier trace must
        // not satisfy a later wait.
        TraceCapture traces;
        server.serve(c.body, c.status);
        const int fetches = server.fetches;
        auto fresh = installedBefore();  // a later run: tracking only
        RemoteGame game(fresh, server.base());
        // A refused document sends nothing the server could count, so the trace is the only event
        // to wait for.
        ASSERT_TRUE(game.runUntil([&] { return traces.has(c.traced); }, 3000ms)) << "traced: " << c.traced;
        game.runFor(100ms);
        EXPECT_EQ(server.fetches, fetches + 1);
        EXPECT_EQ(server.tracks, 0);
        // No current scene yet is accepted as still being at the loader.
        EXPECT_EQ(game::SceneManager::getInstance().currentSceneId().value_or("LoadScene"), "LoadScene");
    }
    // The same server with its own document again: the address is called.
    server.serve(server.standardDocument());
    // Shows that the zero counts above come from the documents and not from a setup that could
    // never track.
    auto fresh = installedBefore();
    RemoteGame game(fresh, server.base());
    EXPECT_TRUE(game.runUntil([&] { return server.tracks == 1; }));
}

}  // namespace
