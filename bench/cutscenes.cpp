// The story's cutscenes drawn frame by frame at the window's size (1200 × 800), headless, each
// entered from the room that plays it as the game enters it (the room shown and at rest first,
// so that what the room gets ready beforehand is ready), then played to the room it leads to.
// For each: processor time of the whole process (the art worker included) per frame of the
// cutscene, its worst frame, the frames that drew and the share of the picture they drew again
// on average (what changed), and the rasters made while drawing (art
// that was not ready when a frame showed it). It is the loop to put under a profiler:
//
//   perf record -g bench_cutscenes DeadManMovie
//   bench_cutscenes [--from ROOM] [NAME...]   (default: the cutscenes the window bench finds costly)
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/FakeHttpService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Store.h"
#include "game/Main.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The room each measured cutscene is played from (what the window's route does before it).
struct Played {
    const char* cutscene;
    const char* room;
};
constexpr Played kPlayed[] = {
    {"DeadManMovie", "House19"},    {"OldGuyTalkMoreMovie", "House30"}, {"OldGuyTalkMovie", "House30"},
    {"DogDrunkMovie", "House13"},   {"OldGuyMovie", "House30"},         {"HiddenMovie", "House06"},
    {"OpenMirrorMovie", "House32_1"}, {"BeAttackMovie", "House09"},
    // The waking up follows the attack straight on: it is played from the attack's cutscene.
    {"WakeUpMovie", "BeAttackMovie"}, {"KichenBrokenMovie", "House17"},
};

std::string qualified(const std::string& name) {
    auto& registry = game::SceneRegistry::getInstance();
    if (registry.has(name)) return name;
    for (const char* package : {"movies.house::", "movies.general::", "scenes.house::"})
        if (registry.has(package + name)) return package + name;
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, 1);  // as the game does
    std::vector<std::string> names;
    std::string from;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--from") && i + 1 < argc) from = argv[++i];
        else names.push_back(argv[i]);
    }
    if (names.empty())
        for (auto& p : kPlayed) names.push_back(p.cutscene);

    eng::Services s;
    s.files = eng::services().files;  // the content folder the program installed
    s.audio = std::make_shared<eng::SilentAudioService>();
    s.stores = std::make_shared<eng::MemoryStoreService>();
    s.http = std::make_shared<eng::FakeHttpService>();
    eng::installServices(s);
    eng::installPangoMeasurer();
    eng::ClipLibrary::shared();

    std::printf("%-22s %8s %8s %7s %6s %8s %9s\n", "cutscene", "ms/frame", "worst", "frames", "draws", "drawn %",
                "rasters");
    for (const std::string& name : names) {
        game::resetAllSingletons();
        eng::HeadlessDriver driver;
        eng::HeadlessRenderer renderer(1200, 800);
        driver.stage().setRenderer(&renderer);
        auto root = std::make_shared<game::Main>();
        driver.stage().addChild(root);
        driver.runUntilIdle();

        std::string movie = qualified(name);
        std::string room = from;
        if (room.empty())
            for (auto& p : kPlayed)
                if (name == p.cutscene) room = p.room;
        if (movie.empty()) {
            std::fprintf(stderr, "no cutscene called %s\n", name.c_str());
            return 2;
        }
        auto& manager = game::SceneManager::getInstance();
        auto& registry = game::SceneRegistry::getInstance();
        if (!room.empty()) {
            // A room comes in by its first way in; a cutscene has none.
            std::string entered = qualified(room);
            manager.switchDirect(registry.create(entered), "", entered.rfind("movies.", 0) == 0 ? "" : "1");
            driver.runUntilIdle();
            renderer.cairo().artCache().finishPrepared();
        }
        auto scene = registry.create(movie);
        manager.switchDirect(scene, "", "");
        auto& cache = renderer.cairo().artCache();
        uint64_t rastersBefore = cache.rasterisedWhileDrawing();
        double total = 0, worst = 0;
        long frames = 0, draws = 0;
        double drawnShare = 0;  // the share of the picture each drawing drew again, summed
        bool entered = false;
        // From the frame that shows the cutscene to the one that takes it off the stage.
        for (int i = 0; i < 2000; ++i) {
            double before = cpuMs();
            uint64_t drawn = renderer.renders();
            driver.frame();
            double spent = cpuMs() - before;
            bool in = scene->stage() != nullptr;
            if (in) entered = true;
            if (entered && !in) break;
            if (!entered) continue;
            total += spent, worst = std::max(worst, spent), ++frames;
            if (renderer.renders() != drawn) {
                ++draws;
                const eng::Rect& a = renderer.cairo().changedArea();
                drawnShare += a.width * a.height / (1200.0 * 800.0);
            }
        }
        std::printf("%-22s %8.2f %8.2f %7ld %6ld %8.0f %9llu\n", scene->id().c_str(), frames ? total / frames : 0.0,
                    worst, frames, draws, draws ? 100 * drawnShare / draws : 0.0,
                    (unsigned long long)(cache.rasterisedWhileDrawing() - rastersBefore));
        std::fflush(stdout);
        scene.reset();
        driver.stage().removeChildren();
        driver.stage().setRenderer(nullptr);
    }
    // Out at once, as the window bench leaves: the font library's teardown is no part of it.
    std::fflush(stdout);
    std::_Exit(0);
}
