// The game in a real window, measured as a player meets it: the loader's intro, the loader at
// rest, then ten screen changes between the rooms that exist, each followed by a rest. After
// the intro and after each change the screen first settles (the music's fade to the room's
// level steps every frame for a while), then rests for a second. Whole-process figures:
// processor time of every thread (getrusage) per frame interval of wall time (a screen at rest
// runs no frames: the frames that did run are counted beside it), the longest gap between two
// frames of a moving moment (where the first needed the second: a wait for a timer is no gap),
// the share of the picture a drawing pushes to the display (or up into the texture), the peak
// resident memory. A rest ends with a wake from another thread at its end, as a sound that
// ends wakes the loop.
//
//   bench_window [--present auto|software|hardware] [--changes N] [--rest-ms MS]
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
#include <thread>

#include "engine/backends/desktop/ProcessHttpService.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Store.h"
#include "engine/time/Runtime.h"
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

// CPU, wall time and frames of one kind of moment.
struct Tally {
    double cpu = 0, wall = 0;
    long frames = 0, draws = 0;
    double intervals(double interval) const { return wall / interval; }
    double perInterval(double interval) const { return wall > 0 ? cpu / intervals(interval) : 0; }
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
    double restMs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--present")) present = argv[i + 1];
        else if (!std::strcmp(argv[i], "--changes")) changes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rest-ms")) restMs = std::clamp(std::atof(argv[i + 1]), 100.0, 600000.0);
    }
    eng::Presentation how;
    if (!eng::parsePresentation(present, how)) return 2;

    eng::SdlWindow window;
    if (!window.open("Doctor's House", 1200, 800, how)) return 2;
    eng::Services s;
    s.files = eng::services().files;  // the content folder the program installed
    auto audio = std::make_shared<eng::SdlAudioService>(eng::ClipLibrary::contentDirectory().string());
    audio->prepareDevice();  // as the game does once its window is open
    s.audio = audio;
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
    stage->addFrameSource(
        [] {
            eng::services().http->poll();
            eng::services().audio->update();
        },
        [] { return eng::services().http->needsPolling() || eng::services().audio->needsUpdate(); });
    auto root = std::make_shared<game::Main>();
    stage->addChild(root);

    // The script: the loader's intro, the loader at rest, then the changes, each followed by a
    // rest. Moving moments end by their frames, settling when nothing moves any more, rests by
    // the clock.
    enum class Moment { Intro, Settle, LoaderRest, Change, RoomRest, Done };
    Moment moment = Moment::Intro;
    Tally intro, settle, loaderRest, change, roomRest;
    const std::pair<const char*, const char*> rooms[] = {{"House12", "AssetHouse12"}, {"House01", "AssetHouse01"}};
    int changesDone = 0;
    long momentFrame = 0;
    uint64_t seen = 0, drawsSeen = 0;
    double pushedPixels = 0;  // sent to the display (software) or up into the texture (hardware)
    long pushes = 0;
    double lastCpu = cpuMs(), lastWall = wallMs(), lastFrameWall = -1, longestGap = 0, startWall = lastWall;
    double restEnd = 0;
    bool neededNext = false;
    Moment afterSettle = Moment::LoaderRest;
    std::thread restWaker;
    const double interval = stage->frameIntervalMs();
    uint64_t rasterisedInChanges = 0, drawnBefore = 0, bytesInChanges = 0, bytesBefore = 0;

    auto tallyFor = [&](Moment m) -> Tally* {
        switch (m) {
            case Moment::Intro: return &intro;
            case Moment::Settle: return &settle;
            case Moment::LoaderRest: return &loaderRest;
            case Moment::Change: return &change;
            case Moment::RoomRest: return &roomRest;
            default: return nullptr;
        }
    };
    auto resting = [&] { return stage->frameNeed().kind == eng::Stage::FrameNeed::Kind::Rest; };
    auto startRest = [&](Moment m) {
        moment = m, momentFrame = 0;
        restEnd = wallMs() + restMs;
        if (restWaker.joinable()) restWaker.join();
        restWaker = std::thread([end = std::chrono::steady_clock::now() + std::chrono::microseconds(long(restMs * 1000))] {
            std::this_thread::sleep_until(end);
            eng::wakeFrameLoop();
        });
    };
    // Settling ends when the stage says nothing moves; a stage that is at rest already rests.
    auto startSettle = [&](Moment then) {
        afterSettle = then;
        if (resting()) startRest(then);
        else moment = Moment::Settle, momentFrame = 0;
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
        lastFrameWall = -1;
    };

    // Asked before every frame and at every wake: the time since the last look belongs to the
    // moment that was current.
    window.run(*stage, [&] {
        double cpu = cpuMs(), wall = wallMs();
        long ran = long(stage->framesRun() - seen);
        if (Tally* t = tallyFor(moment)) {
            t->cpu += cpu - lastCpu;
            t->wall += wall - lastWall;
            t->frames += ran;
            t->draws += long(stage->drawsDone() - drawsSeen);
        }
        // A gap counts between two frames of which the first left the stage needing the next.
        if (ran > 0 && (moment == Moment::Intro || moment == Moment::Change)) {
            if (lastFrameWall >= 0 && neededNext) longestGap = std::max(longestGap, wall - lastFrameWall);
            lastFrameWall = wall;
        }
        if (ran > 0) neededNext = stage->frameNeed().kind == eng::Stage::FrameNeed::Kind::EveryFrame;
        // At most one drawing since the last look: keepGoing is asked before every frame.
        if (stage->drawsDone() != drawsSeen) pushedPixels += window.lastPushedPixels(), ++pushes;
        seen = stage->framesRun(), drawsSeen = stage->drawsDone();
        lastCpu = cpu, lastWall = wall;
        momentFrame += ran;
        auto& sm = game::SceneManager::getInstance();
        switch (moment) {
            case Moment::Intro:  // the loader's intro ends on frame 35 of its clip
                if (momentFrame >= 36 || resting()) startSettle(Moment::LoaderRest);
                break;
            case Moment::Settle:
                if (resting()) startRest(afterSettle);
                else if (momentFrame > 24 * 30) {
                    std::fprintf(stderr, "bench_window: the screen still moves 30 s after it was shown\n");
                    return false;
                }
                break;
            case Moment::LoaderRest:
                if (wall >= restEnd) startChange();
                break;
            case Moment::Change:
                // Outro, pause and intro: until the switch is over and the intro has played.
                if (ran > 0 && momentFrame == ran) {
                    drawnBefore = window.cairo().artCache().rasterisedWhileDrawing();
                    bytesBefore = window.cairo().artCache().bytesRasterisedWhileDrawing();
                }
                if (momentFrame > 24 * 20) {
                    std::fprintf(stderr, "bench_window: the change to %s is still running after 20 s\n",
                                 shown ? shown->id().c_str() : "?");
                    return false;
                }
                if (!sm.switching() && (momentFrame >= 30 || resting())) {
                    rasterisedInChanges += window.cairo().artCache().rasterisedWhileDrawing() - drawnBefore;
                    bytesInChanges += window.cairo().artCache().bytesRasterisedWhileDrawing() - bytesBefore;
                    startSettle(Moment::RoomRest);
                }
                break;
            case Moment::RoomRest:
                if (wall >= restEnd) {
                    if (changesDone >= changes) moment = Moment::Done;
                    else startChange();
                }
                break;
            case Moment::Done: break;
        }
        return moment != Moment::Done;
    });
    if (restWaker.joinable()) restWaker.join();

    std::printf("presentation      %s\n", window.presentation() == eng::Presentation::Software ? "software" : "hardware");
    std::printf("run               %.2f s, %llu frames run, frame interval %.1f ms\n", (wallMs() - startWall) / 1e3,
                static_cast<unsigned long long>(stage->framesRun()), interval);
    auto line = [&](const char* name, const Tally& t) {
        std::printf("%-17s %.4f ms CPU a frame interval (%.0f intervals, %ld frames run, %ld drawn)\n", name,
                    t.perInterval(interval), t.intervals(interval), t.frames, t.draws);
    };
    line("loader intro", intro);
    line("settling", settle);
    line("loader at rest", loaderRest);
    line("screen change", change);
    line("room at rest", roomRest);
    std::printf("screen changes    %d, longest gap between frames %.1f ms (%.2f intervals)\n", changesDone,
                longestGap, longestGap / interval);
    std::printf("art rasterised while drawing during the changes: %llu (%.2f MiB); raster cache %.1f MiB of %.0f\n",
                static_cast<unsigned long long>(rasterisedInChanges), bytesInChanges / 1048576.0,
                window.cairo().artCache().bytes() / 1048576.0, window.cairo().artCache().budgetBytes() / 1048576.0);
    std::printf("pushed            %.1f%% of the picture a drawing, on average (%ld drawings)\n",
                pushes ? 100 * pushedPixels / pushes / (double(window.drawableWidth()) * window.drawableHeight()) : 0.0,
                pushes);
    std::printf("peak memory       %.1f MiB\n", peakMiB());
    std::fflush(stdout);
    std::_Exit(0);
#endif
}
