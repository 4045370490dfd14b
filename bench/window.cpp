// The game in a real window, measured as a player meets it: the loader's intro, the loader at
// rest, then ten screen changes between the rooms that exist, each followed by a second at
// rest. Whole-process figures: processor time of every thread (getrusage), the longest gap
// between two frames, the peak resident memory.
//
//   bench_window [--present auto|software|hardware] [--changes N]
//
// Run it on a display (bench/window-vs-yardstick.sh runs it under Xvfb beside the yardstick).
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/backends/desktop/ProcessHttpService.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Store.h"
#include "game/Main.h"
#include "game/managers/SceneManager.h"
#include "game/scenes/PlayableScene.h"
#ifdef DH_HAVE_SDL
#include "engine/backends/sdl/SdlAudioService.h"
#include "engine/backends/sdl/SdlWindow.h"
#endif

namespace {

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A room of the house built from its clip, as the room classes do.
class WalkRoom : public game::PlayableScene {
public:
    WalkRoom(const std::string& id, const std::string& clip) {
        initScene(id, eng::ClipLibrary::shared().createClip(clip));
    }
    std::string qualifiedName() const override { return "scenes.house::" + id(); }
};

// CPU and frames of one kind of moment.
struct Tally {
    double cpu = 0;
    long frames = 0, draws = 0;
    double perFrame() const { return frames ? cpu / frames : 0; }
};

}  // namespace

int main(int argc, char** argv) {
#ifndef DH_HAVE_SDL
    (void)argc, (void)argv;
    std::fprintf(stderr, "built without the window\n");
    return 2;
#else
    // One malloc arena: the art worker's allocations would otherwise keep an arena of their
    // own resident (about 4 MiB) for the life of the program.
    mallopt(M_ARENA_MAX, 1);
    std::string present = "software";
    int changes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--present")) present = argv[i + 1];
        else if (!std::strcmp(argv[i], "--changes")) changes = std::max(1, std::atoi(argv[i + 1]));
    }
    eng::Presentation how;
    if (!eng::parsePresentation(present, how)) return 2;

    eng::SdlWindow window;
    if (!window.open("Doctor's House", 1200, 800, how)) return 2;
    eng::Services s;
    s.files = eng::services().files;  // the content folder the program installed
    s.audio = std::make_shared<eng::SdlAudioService>(eng::ClipLibrary::contentDirectory().string());
    s.stores = std::make_shared<eng::MemoryStoreService>();
    // The game's HTTP as in the program's window: through the network helper, the one built.
    eng::ProcessHttpService::Options net;
    net.helper = DH_NET_HELPER;
    s.http = std::make_shared<eng::ProcessHttpService>(eng::HttpSettings{}, net);
    auto app = std::make_shared<eng::Application>();
    s.app = app;
    eng::installServices(s);
    eng::installPangoMeasurer();

    eng::Runtime runtime;
    eng::RuntimeScope scope(runtime);
    auto stage = std::make_shared<eng::Stage>(600, 400);
    stage->setRenderer(&window);
    stage->addFrameSource([] {
        eng::services().http->poll();
        eng::services().audio->update();
    });
    auto root = std::make_shared<game::Main>();
    stage->addChild(root);

    // The script, by frames: the loader's intro, the loader at rest, then the changes.
    enum class Moment { Intro, LoaderRest, Change, RoomRest, Done };
    Moment moment = Moment::Intro;
    Tally intro, loaderRest, change, roomRest;
    const std::pair<const char*, const char*> rooms[] = {{"House12", "AssetHouse12"}, {"House01", "AssetHouse01"}};
    int changesDone = 0;
    long momentFrame = 0;
    uint64_t seen = 0, drawsSeen = 0;
    double lastCpu = cpuMs(), lastWall = wallMs(), longestGap = 0, startWall = lastWall;
    const double interval = stage->frameIntervalMs();
    uint64_t rasterisedInChanges = 0, drawnBefore = 0, bytesInChanges = 0, bytesBefore = 0;

    auto tallyFor = [&](Moment m) -> Tally* {
        switch (m) {
            case Moment::Intro: return &intro;
            case Moment::LoaderRest: return &loaderRest;
            case Moment::Change: return &change;
            case Moment::RoomRest: return &roomRest;
            default: return nullptr;
        }
    };
    // The screen shown: the loader first, which the game put on its scene layer itself.
    std::shared_ptr<game::Scene> shown;
    std::function<void(eng::DisplayObject&)> findScene = [&](eng::DisplayObject& o) {
        if (auto sc = std::dynamic_pointer_cast<game::Scene>(o.shared_from_this()); sc && !shown) shown = sc;
        if (auto c = o.asContainer())
            for (auto& ch : c->children()) findScene(*ch);
    };
    auto startChange = [&] {
        auto& [id, clip] = rooms[changesDone % 2];
        if (!shown) findScene(*stage);
        auto next = std::make_shared<WalkRoom>(id, clip);
        // The loader leaves by its one outro ("OUTRO"), a room by its first ("OUTRO1").
        game::SceneManager::getInstance().switchScene(shown, next, changesDone == 0 ? "" : "1", "1");
        shown = next;
        ++changesDone;
        moment = Moment::Change;
        momentFrame = 0;
    };

    window.run(*stage, [&] {
        if (stage->framesRun() == seen) return true;
        // A frame ran since the last look: it belongs to the moment that was current.
        double cpu = cpuMs(), wall = wallMs();
        if (seen > 0) longestGap = std::max(longestGap, wall - lastWall);
        if (Tally* t = tallyFor(moment)) {
            t->cpu += cpu - lastCpu;
            t->frames += long(stage->framesRun() - seen);
            t->draws += long(stage->drawsDone() - drawsSeen);
        }
        seen = stage->framesRun(), drawsSeen = stage->drawsDone();
        lastCpu = cpu, lastWall = wall;
        ++momentFrame;
        auto& sm = game::SceneManager::getInstance();
        switch (moment) {
            case Moment::Intro:  // the loader's intro ends on frame 35 of its clip
                if (momentFrame >= 36) moment = Moment::LoaderRest, momentFrame = 0;
                break;
            case Moment::LoaderRest:
                if (momentFrame >= 24) startChange();
                break;
            case Moment::Change:
                // Outro, pause and intro: until the switch is over and the intro has played.
                if (momentFrame == 1) {
                    drawnBefore = window.cairo().artCache().rasterisedWhileDrawing();
                    bytesBefore = window.cairo().artCache().bytesRasterisedWhileDrawing();
                }
                if (momentFrame > 24 * 20) {
                    std::fprintf(stderr, "bench_window: the change to %s is still running after 20 s\n",
                                 shown ? shown->id().c_str() : "?");
                    return false;
                }
                if (!sm.switching() && momentFrame >= 30) {
                    rasterisedInChanges += window.cairo().artCache().rasterisedWhileDrawing() - drawnBefore;
                    bytesInChanges += window.cairo().artCache().bytesRasterisedWhileDrawing() - bytesBefore;
                    moment = Moment::RoomRest, momentFrame = 0;
                }
                break;
            case Moment::RoomRest:
                if (momentFrame >= 24) {
                    if (changesDone >= changes) moment = Moment::Done;
                    else startChange();
                }
                break;
            case Moment::Done: return false;
        }
        return true;
    });

    std::printf("presentation      %s\n", window.presentation() == eng::Presentation::Software ? "software" : "hardware");
    std::printf("run               %.2f s, %llu frames at %.1f ms\n", (wallMs() - startWall) / 1e3,
                static_cast<unsigned long long>(stage->framesRun()), interval);
    auto line = [](const char* name, const Tally& t) {
        std::printf("%-17s %.3f ms CPU a frame (%ld frames, %ld drawn)\n", name, t.perFrame(), t.frames, t.draws);
    };
    line("loader intro", intro);
    line("loader at rest", loaderRest);
    line("screen change", change);
    line("room at rest", roomRest);
    std::printf("screen changes    %d, longest gap between frames %.1f ms (%.2f intervals)\n", changesDone,
                longestGap, longestGap / interval);
    std::printf("art rasterised while drawing during the changes: %llu (%.2f MiB); raster cache %.1f MiB of %.0f\n",
                static_cast<unsigned long long>(rasterisedInChanges), bytesInChanges / 1048576.0,
                window.cairo().artCache().bytes() / 1048576.0, window.cairo().artCache().budgetBytes() / 1048576.0);
    std::printf("peak memory       %.1f MiB\n", peakMiB());
    std::fflush(stdout);
    std::_Exit(0);
#endif
}
