// Creating authored clips from the library once their files are parsed.
#include <benchmark/benchmark.h>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/content/ClipLibrary.h"

using namespace eng;

namespace {

void BM_CreateClip(benchmark::State& state, const char* name) {
    HeadlessDriver d;
    auto& lib = ClipLibrary::shared();
    if (!lib.has(name)) {
        state.SkipWithError("clip not in the library");
        return;
    }
    for (auto _ : state) {
        auto clip = lib.createClip(name);
        benchmark::DoNotOptimize(clip.get());
    }
}
BENCHMARK_CAPTURE(BM_CreateClip, room, "AssetHouse12");
BENCHMARK_CAPTURE(BM_CreateClip, loader, "AssetLoadScene");
BENCHMARK_CAPTURE(BM_CreateClip, subtitle, "AssetSubtitle");

// Loading and parsing every clip file and its art, as start-up does once.
void BM_LoadContent(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary lib;
        lib.loadDirectory(ClipLibrary::contentDirectory());
        benchmark::DoNotOptimize(lib.names().size());
    }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
