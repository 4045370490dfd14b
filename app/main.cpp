// The game's program: a window with SDL, or headless with a script of steps.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/Demo.h"
#include "app/GameSteps.h"
#include "engine/backends/desktop/CurlHttpService.h"
#include "engine/backends/desktop/FileStoreService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#ifdef DH_HAVE_SDL
#include "engine/backends/sdl/SdlAudioService.h"
#include "engine/backends/sdl/SdlWindow.h"
#endif

namespace {

struct Options {
    bool headless = false;
    bool demo = false;
    std::string script;
    std::string outDir = "out";
    std::string dataDir;
    long frames = -1;  // quit after this many frames (for timings); the first one is drawn
    bool untilVisible = false;  // quit once a picture with something in it is on the screen
    std::string present = "auto";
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
        "  --frames N        quit after N frames (for timings)\n"
        "  --until-visible   quit as soon as the first picture that shows something is on the\n"
        "                    screen (for timing the start-up)\n"
        "  --present HOW     how the window shows its picture: auto (the default: hardware where\n"
        "                    there is a GPU), software (no GL) or hardware (SDL's GPU renderer)\n"
        "  --help            this text");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "doctors-house: %s needs a value\n", a.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--demo") o.demo = true;
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--out") { if (!value(o.outDir)) return false; }
        else if (a == "--data") { if (!value(o.dataDir)) return false; }
        else if (a == "--frames") {
            std::string n;
            if (!value(n)) return false;
            o.frames = std::atol(n.c_str());
        }
        else if (a == "--until-visible") o.untilVisible = true;
        else if (a == "--present") { if (!value(o.present)) return false; }
        else if (a == "--help" || a == "-h") { usage(); std::exit(0); }
        else {
            std::fprintf(stderr, "doctors-house: unknown option %s (try --help)\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::shared_ptr<eng::StoreService> stores(const Options& o, bool headless) {
    if (!o.dataDir.empty()) return std::make_shared<eng::FileStoreService>(o.dataDir);
    if (headless) return std::make_shared<eng::MemoryStoreService>();
    return std::make_shared<eng::FileStoreService>(eng::FileStoreService::defaultDirectory());
}

// Network polling and the audio backend's own work, at the start of every frame.
void pollServices(eng::Stage& stage) {
    stage.addFrameSource([] {
        eng::services().http->poll();
        eng::services().audio->update();
    });
}

int runHeadless(const Options& o) {
    eng::Services s;
    s.audio = std::make_shared<eng::SilentAudioService>(eng::ClipLibrary::contentDirectory().string());
    s.stores = stores(o, true);
    s.http = std::make_shared<eng::CurlHttpService>();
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
    if (o.script.empty()) {
        // No script: let the first screen settle and write it.
        driver.runUntilIdle(24 * 10);
        ok = runner.runLine(o.demo ? "screenshot demo" : "screenshot start", std::cout);
    } else if (o.script == "-") {
        ok = runner.run(std::cin, std::cout);
    } else {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "doctors-house: cannot read %s\n", o.script.c_str());
            return 2;
        }
        ok = runner.run(in, std::cout);
    }
    driver.stage().removeChildren();
    return ok ? 0 : 1;
}

int runWindow(const Options& o) {
#ifdef DH_HAVE_SDL
    eng::SdlWindow window;
    eng::Presentation how;
    if (!eng::parsePresentation(o.present, how)) {
        std::fprintf(stderr, "doctors-house: --present takes auto, software or hardware, not %s\n", o.present.c_str());
        return 2;
    }
    if (!window.open("Doctor's House", 1200, 800, how)) {
        std::fprintf(stderr,
                     "doctors-house: no display to open a window on.\n"
                     "  Run headless instead, which writes screenshots:  doctors-house --headless%s\n",
                     o.demo ? " --demo" : "");
        return 2;
    }
    eng::Services s;
    s.audio = std::make_shared<eng::SdlAudioService>(eng::ClipLibrary::contentDirectory().string());
    s.stores = stores(o, false);
    s.http = std::make_shared<eng::CurlHttpService>();
    struct Browser : eng::UrlOpener {
        bool open(const std::string& url) override { return eng::SdlWindow::openUrl(url); }
    };
    s.urls = std::make_shared<Browser>();
    auto app = std::make_shared<eng::Application>();
    s.app = app;
    eng::installServices(s);
    eng::installPangoMeasurer();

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
    window.run(*stage, [&] {
        return !app->quitRequested() && (o.frames < 0 || stage->framesRun() < uint64_t(o.frames)) &&
               !(o.untilVisible && window.shownSomething() && window.cairo().artCache().entries() > 0);
    });
    if (o.untilVisible)
        std::printf("first visible picture: frame %llu (%s presentation)\n",
                    static_cast<unsigned long long>(stage->framesRun()),
                    window.presentation() == eng::Presentation::Software ? "software" : "hardware");
    stage->setRenderer(nullptr);
    stage->removeChildren();
    return 0;
#else
    (void)o;
    std::fprintf(stderr, "doctors-house: built without a window; run it with --headless\n");
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // One malloc arena: the art worker's allocations would otherwise keep an arena of their
    // own resident (about 4 MiB) for the life of the program.
    mallopt(M_ARENA_MAX, 1);
    Options o;
    if (!parse(argc, argv, o)) return 2;
    int rc = o.headless ? runHeadless(o) : runWindow(o);
    // Everything that must reach the disk or the display has done so: saves are flushed when
    // written and the window is closed. Freeing the caches of art, fonts and content would only
    // keep the player waiting, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(rc);
}
