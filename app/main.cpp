// The game's program: a window with SDL, or headless with a script of steps.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Demo.h"
#include "app/GameSteps.h"
#include "app/playthrough/Playthrough.h"
#include "engine/backends/desktop/FileStoreService.h"
#include "engine/backends/desktop/FolderFiles.h"
#include "engine/backends/desktop/HeapPolicy.h"
#include "engine/backends/desktop/ProcessHttpService.h"
#include "engine/backends/desktop/TraceLog.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#include "game/content/RoomLayout.h"
#include "game/movies/house/Credits.h"
#include "game/scenes/LoadScene.h"
#ifdef DH_HAVE_SDL
#include "engine/backends/sdl/AlsaMessages.h"
#include "engine/backends/sdl/SdlAudioService.h"
#include "app/playthrough/WindowHand.h"
#include "engine/backends/sdl/SdlWindow.h"
#include <SDL.h>
#endif
#include <chrono>

namespace {

struct Options {
    bool headless = false;
    bool demo = false;
    std::string script;
    std::string outDir = "out";
    std::string dataDir;
    bool dataGiven = false;
    long frames = -1;  // quit after this many frames (for timings); the first one is drawn
    bool untilVisible = false;  // quit once a picture with something in it is on the screen
    std::string present = "auto";
    bool play = false;  // the machine plays the story
    std::string lang = "en";
    std::string frameLog;  // the window playthrough's record of frames and taps (bench/)
    bool licenses = false;  // print the credits and where the licence texts are, and quit
    bool verbose = false;   // the window's trace on the terminal too
};

void usage() {
    std::puts(
        "usage: doctors-house [options]\n"
        "  (no options)      play the game in a window\n"
        "  --demo            show the runtime demo instead of the game\n"
        "  --headless        run without a window; with --script, play the steps of a script\n"
        "                    (without one, the demo or the game's first seconds are written as PNG)\n"
        "  --script FILE     the steps to play headless ('-' reads standard input); see README\n"
        "  --out DIR         where headless screenshots go (default: out)\n"
        "  --data DIR        where saved games are kept (default: the user's data folder;\n"
        "                    headless runs keep them in memory unless this is given)\n"
        "  --frames N        quit after N frames or N frame times, whichever comes first (for\n"
        "                    timings; a screen at rest runs no frames); headless without a script,\n"
        "                    run N frames (instead of until the screen rests) before the screenshot\n"
        "  --until-visible   quit as soon as the first picture that shows something is on the\n"
        "                    screen (for timing the start-up)\n"
        "  --present HOW     how the window shows its picture: auto (the default: hardware where\n"
        "                    there is a GPU), software (no GL) or hardware (SDL's GPU renderer)\n"
        "  --play            the game plays itself, from the loader to the walkthrough screen,\n"
        "                    printing each step (headless as fast as it runs, in the window at\n"
        "                    the game's own pace)\n"
        "  --lang cn|en      the language the playthrough chooses on the loader (default: en)\n"
        "  --frame-log FILE  with --play in the window: write a line per frame and per tap to\n"
        "                    FILE, for bench/playthrough-vs-yardstick.sh\n"
        "  --licenses        print the credits (the team, the libraries, fonts and tools the game\n"
        "                    is made with and their licences, in English and Chinese) and the\n"
        "                    licence texts installed with the game, then quit\n"
        "  --verbose         in the window, the trace on the terminal as well as in its log\n"
        "                    (doctors-house.log in ~/.local/state/doctors-house, or in the\n"
        "                    --data folder)\n"
        "  --help            this text");
}

// Every option is checked here, so that a mistyped command line says what is wrong instead of
// starting something else than was asked.
bool parse(int argc, char** argv, Options& o) {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "doctors-house: %s (try --help)\n", why.c_str());
        return false;
    };
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool known = a == "--headless" || a == "--demo" || a == "--script" || a == "--out" || a == "--data" ||
                     a == "--frames" || a == "--until-visible" || a == "--present" || a == "--help" || a == "-h" ||
                     a == "--play" || a == "--lang" || a == "--frame-log" ||
                     a == "--licenses" || a == "--verbose";
        if (!known) return fail("unknown option " + a);
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) return fail(a + " is given twice");
        seen.push_back(a);
        std::string v;
        bool takesValue = a == "--script" || a == "--out" || a == "--data" || a == "--frames" || a == "--present" || a == "--lang" ||
                          a == "--frame-log";
        if (takesValue) {
            if (i + 1 >= argc) return fail(a + " needs a value");
            v = argv[++i];
            if (v.empty() && a != "--data") return fail(a + " needs a value, not an empty one");
        }
        if (a == "--headless") o.headless = true;
        else if (a == "--demo") o.demo = true;
        else if (a == "--script") o.script = v;
        else if (a == "--out") o.outDir = v;
        else if (a == "--data") o.dataDir = v, o.dataGiven = true;
        else if (a == "--present") o.present = v;
        else if (a == "--play") o.play = true;
        else if (a == "--frame-log") o.frameLog = v;
        else if (a == "--licenses") o.licenses = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--lang") {
            if (v != "en" && v != "cn") return fail("--lang takes cn or en, not " + v);
            o.lang = v;
        }
        else if (a == "--until-visible") o.untilVisible = true;
        else if (a == "--frames") {
            // A whole number of frames, at most a day of play at 24 fps.
            constexpr long kMaxFrames = 24L * 60 * 60 * 24;
            long n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > kMaxFrames)
                return fail("--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", not " + v);
            o.frames = n;
        } else {
            usage();
            std::exit(0);
        }
    }
    if (!o.headless) {
        for (const char* only : {"--script", "--out"})
            if (std::find(seen.begin(), seen.end(), only) != seen.end())
                return fail(std::string(only) + " plays headless: add --headless");
    }
    if (o.headless && o.verbose) return fail("--verbose is the window's: headless runs trace on the terminal anyway");
    if (!o.script.empty() && o.demo) return fail("--script plays the game, not the demo: leave out --demo");
    if (o.play && (o.demo || !o.script.empty() || o.frames >= 0 || o.untilVisible))
        return fail("--play goes with none of --demo, --script, --frames and --until-visible");
    if (!o.play && std::find(seen.begin(), seen.end(), "--lang") != seen.end())
        return fail("--lang is the playthrough's language: add --play");
    if (!o.frameLog.empty() && (!o.play || o.headless)) return fail("--frame-log records the window's playthrough: add --play, without --headless");
    if (!o.script.empty() && o.frames >= 0) return fail("--frames does not go with --script (use the step frames N)");
    if (o.licenses && seen.size() > 1) return fail("--licenses goes alone");
    return true;
}

// The saved games' folder, for this copy of the game alone. When it cannot be had (another
// copy plays on it, it cannot be written, none was given) the game says so here and plays
// without saving, rather than failing at the first scene change.
std::shared_ptr<eng::StoreService> stores(const Options& o, bool headless) {
    if (o.dataGiven && o.dataDir.empty()) {
        std::fprintf(stderr, "doctors-house: --data names no folder; this game will not be saved\n");
        return std::make_shared<eng::MemoryStoreService>();
    }
    if (!o.dataGiven && headless) return std::make_shared<eng::MemoryStoreService>();
    auto files = std::make_shared<eng::FileStoreService>(o.dataGiven ? std::filesystem::path(o.dataDir)
                                                                      : eng::FileStoreService::defaultDirectory());
    std::string why;
    if (!files->lock(&why))
        std::fprintf(stderr, "doctors-house: saved games cannot be kept in %s (%s); this game will not be saved\n",
                     files->directory().c_str(), why.c_str());
    return files;
}

// The content folder, chosen here once: DH_CONTENT_DIR when set, else the one the program was
// built from.
std::shared_ptr<eng::FolderFiles> contentFiles() {
    return std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
}

// Network polling and the audio backend's own work, at the start of every frame; while neither
// has work (no request in flight, no sound ended) they let a resting stage rest.
void pollServices(eng::Stage& stage) {
    stage.addFrameSource(
        [] {
            eng::services().http->poll();
            eng::services().audio->update();
        },
        [] { return eng::services().http->needsPolling() || eng::services().audio->needsUpdate(); });
}

// Where the game's files are: an installed program takes the content folder installed beside
// it (PREFIX/bin/doctors-house and PREFIX/share/doctors-house/content), a program in the build
// tree the source tree's. DH_CONTENT_DIR in the environment overrides both. Answers the folder
// that holds the window's icon.
std::filesystem::path chooseContentRoot() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path data = exe.parent_path().parent_path() / DH_INSTALL_DATADIR;
        if (std::filesystem::is_directory(data / "content", ec)) {
            const char* env = std::getenv("DH_CONTENT_DIR");
            if (!env || !*env) setenv("DH_CONTENT_DIR", (data / "content").c_str(), 1);
            return data;
        }
    }
    return DH_PACKAGING_DIR;
}

// The credits as the roll shows them, in both languages, and the licence texts by their files.
int printLicenses() {
    eng::Services s;
    auto files = contentFiles();
    s.files = files;
    eng::installServices(s);
    eng::setTraceSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    std::printf("%s\n%s\n", game::credits::plainText("en").c_str(), game::credits::plainText("cn").c_str());
    std::printf("The licence texts, installed with the game:\n");
    int missing = 0;
    for (const std::string& file : game::credits::licenceFiles()) {
        const bool there = files->read(file).ok();
        missing += there ? 0 : 1;
        std::printf("  %s/%s%s\n", files->root().c_str(), file.c_str(), there ? "" : " (missing)");
    }
    return missing ? 1 : 0;
}

int runHeadless(const Options& o) {
    eng::Services s;
    auto files = contentFiles();
    s.files = files;
    s.audio = std::make_shared<eng::SilentAudioService>(files->root());
    s.stores = stores(o, true);
    s.http = std::make_shared<eng::ProcessHttpService>();  // doctors-house-net, beside the program
    eng::installServices(s);
    eng::installPangoMeasurer();  // text laid out as it is drawn in screenshots

    eng::HeadlessDriver driver;
    pollServices(driver.stage());
    std::shared_ptr<game::Main> root;
    if (o.demo) {
        app::buildDemo(driver.stage());
    } else {
        root = std::make_shared<game::Main>();
        driver.stage().addChild(root);
    }
    eng::ScriptRunner runner(driver);
    app::addGameSteps(runner, driver, o.outDir);

    bool ok = true;
    if (o.play) {
        play::HeadlessHand hand(driver);
        play::Player player(play::parseRoute(play::storyRoute()), o.lang);
        player.setHand(&hand);
        player.setLog(&std::cout);
        std::cout << std::unitbuf;  // each step shows as it is played
        auto start = std::chrono::steady_clock::now();
        ok = player.playAll();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uint64_t frames = driver.stage().framesRun();
        if (!ok) std::cout << "playthrough: stopped: " << player.error() << "\n";
        std::printf("playthrough: %s, %zu steps, %llu frames (%.0f s of play at 24 fps) in %.2f s of wall time\n",
                    ok ? "the walkthrough screen reached" : "FAILED", player.stepsPlayed(),
                    static_cast<unsigned long long>(frames), frames / 24.0, wall);
    } else if (o.script.empty()) {
        // No script: let the first screen settle (or run the frames asked for) and write it.
        if (o.frames > 0) driver.advanceFrames(int(o.frames));
        else driver.runUntilIdle(24 * 10);
        ok = runner.runLine(o.demo ? "screenshot demo" : "screenshot start", std::cout);
    } else if (o.script == "-") {
        ok = runner.run(std::cin, std::cout);
    } else {
        std::error_code ec;
        if (std::filesystem::is_directory(o.script, ec)) {
            std::fprintf(stderr, "doctors-house: cannot read the script %s: it is a folder\n", o.script.c_str());
            return 2;
        }
        std::ifstream in(o.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "doctors-house: cannot read the script %s: %s\n", o.script.c_str(),
                         std::strerror(errno));
            return 2;
        }
        ok = runner.run(in, std::cout);
    }
    driver.stage().removeChildren();
    return ok ? 0 : 1;
}

// A player who starts the window from a terminal sees only what they must know there (a data
// folder that cannot be written, another copy playing on it): the trace goes to the log in the
// state folder (the --data folder when one is given), and to the terminal too with --verbose.
void quietTerminal(const Options& o) {
    static eng::TraceLog log;
    const bool opened =
        log.open(o.dataGiven && !o.dataDir.empty() ? std::filesystem::path(o.dataDir) : eng::defaultStateDirectory());
    const bool verbose = o.verbose;
    eng::setTraceSink([verbose](std::string_view line) {
        log.write(line);
        if (verbose) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    if (!opened) eng::trace("log", "the log cannot be written to ", log.path().string());
#ifdef DH_HAVE_SDL
    eng::traceAlsaMessages();
#endif
}

int runWindow(const Options& o, const std::filesystem::path& dataDir) {
#ifdef DH_HAVE_SDL
    quietTerminal(o);
    eng::SdlWindow window;
    eng::Presentation how;
    if (!eng::parsePresentation(o.present, how)) {
        std::fprintf(stderr, "doctors-house: --present takes auto, software or hardware, not %s\n", o.present.c_str());
        return 2;
    }
    eng::Services s;
    auto files = contentFiles();
    s.files = files;
    auto audio = std::make_shared<eng::SdlAudioService>(files->root());
    s.audio = audio;
    s.stores = stores(o, false);
    s.http = std::make_shared<eng::ProcessHttpService>();  // doctors-house-net, beside the program
    struct Browser : eng::UrlOpener {
        bool open(const std::string& url) override { return eng::SdlWindow::openUrl(url); }
    };
    s.urls = std::make_shared<Browser>();
    struct WindowApplication : eng::Application {
        explicit WindowApplication(eng::SdlWindow& w) : window(w) {}
        void setTitle(const std::string& title) override {
            Application::setTitle(title);
            window.setTitle(title);
        }
        eng::SdlWindow& window;
    };
    auto app = std::make_shared<WindowApplication>(window);
    s.app = app;
    eng::installServices(s);
    eng::installPangoMeasurer();
    // Opening the window is mostly waiting on the display server: meanwhile another thread lists
    // the clips and builds the loader's, and hands the library over to this thread at the join,
    // and draws the window's icon.
    // The game reads no typed text, so the X input method SDL opens with the window need not
    // parse the locale's compose table (some 4 ms of every start). The setting is made before
    // any thread starts and put back once the window is open, so that a program the game
    // starts later (the browser) has the player's own.
    const char* composeWas = std::getenv("XCOMPOSEFILE");
    std::optional<std::string> compose = composeWas ? std::optional<std::string>(composeWas) : std::nullopt;
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    std::optional<eng::WindowIcon> icon;
    std::thread prepared([demo = o.demo, &icon, iconFile = (dataDir / "doctors-house.svg").string()] {
        eng::ClipLibrary::shared();
        if (!demo) game::LoadScene::prepare();
        icon = eng::SdlWindow::drawIcon(iconFile);
    });
    // The game names the window in the player's language as soon as it starts.
    bool opened = window.open("Doctor's House", 1200, 800, how);
    prepared.join();
    if (compose) setenv("XCOMPOSEFILE", compose->c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
    if (!opened) {
        std::fprintf(stderr,
                     "doctors-house: no display to open a window on.\n"
                     "  Run headless instead, which writes screenshots:  ./run.sh --headless%s\n",
                     o.demo ? " --demo" : "");
        return 2;
    }
    window.setFit(eng::platformStageFit());
    if (icon) window.setIcon(*icon);
    // The loader's music comes within seconds: the sound device opens meanwhile, off this thread.
    audio->prepareDevice();

    eng::Runtime runtime;
    eng::RuntimeScope scope(runtime);
    auto stage = std::make_shared<eng::Stage>(600, 400);
    stage->setRenderer(&window);
    pollServices(*stage);
    std::shared_ptr<game::Main> root;
    if (o.demo) {
        app::buildDemo(*stage);
    } else {
        root = std::make_shared<game::Main>();
        stage->addChild(root);
    }
    if (o.play) {
        // The player waits until the screen has rested, then clicks with the window's own mouse
        // events (see WindowHand).
        play::WindowHand hand(window, *stage, *app);
        std::ofstream frameLogFile;
        std::optional<play::FrameLog> frameLog;
        if (!o.frameLog.empty()) {
            frameLogFile.open(o.frameLog);
            if (!frameLogFile) {
                std::fprintf(stderr, "doctors-house: cannot write the frame log %s\n", o.frameLog.c_str());
                return 2;
            }
            frameLog.emplace(frameLogFile, *stage);
            hand.setLog(&*frameLog);
        }
        play::Player player(play::parseRoute(play::storyRoute()), o.lang);
        player.setHand(&hand);
        player.setLog(&std::cout);
        bool ok = player.playAll();
        if (!ok) {
            // A step that cannot be done ends the program, as headless: the window closes.
            if (!app->quitRequested()) std::cout << "playthrough: stopped: " << player.error() << "\n";
            else std::cout << "playthrough: stopped: the game was closed at route step " << player.stepsPlayed() + 1 << "\n";
            std::cout.flush();
            stage->setRenderer(nullptr);
            stage->removeChildren();
            return 1;
        }
        std::cout << "playthrough: the walkthrough screen reached; the window stays open" << std::endl;
    }
    // --frames: N frames, or N frame times of which those at rest were left out.
    const uint32_t framesEnd = o.frames < 0 ? 0 : SDL_GetTicks() + uint32_t(std::ceil(o.frames * stage->frameIntervalMs()));
    window.run(
        *stage,
        [&] {
            return !app->quitRequested() &&
                   (o.frames < 0 || (stage->framesRun() < uint64_t(o.frames) && !SDL_TICKS_PASSED(SDL_GetTicks(), framesEnd))) &&
                   !(o.untilVisible && window.shownSomething() && window.cairo().artCache().entries() > 0);
        },
        o.frames < 0 ? 0 : stage->frameIntervalMs());
    if (o.untilVisible)
        std::printf("first visible picture: frame %llu (%s presentation)\n",
                    static_cast<unsigned long long>(stage->framesRun()),
                    window.presentation() == eng::Presentation::Software ? "software" : "hardware");
    stage->setRenderer(nullptr);
    stage->removeChildren();
    return 0;
#else
    (void)o, (void)dataDir;
    std::fprintf(stderr, "doctors-house: built without a window; run it with --headless\n");
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    game::installRoomLayout();  // before any room clip is built
    eng::settleHeapPolicy();
    Options o;
    if (!parse(argc, argv, o)) return 2;
    std::filesystem::path dataDir = chooseContentRoot();
    int rc = o.licenses ? printLicenses() : o.headless ? runHeadless(o) : runWindow(o, dataDir);
    // Everything that must reach the disk or the display has done so: saves are flushed when
    // written and the window is closed. Freeing the caches of art, fonts and content would only
    // keep the player waiting, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(rc);
}
