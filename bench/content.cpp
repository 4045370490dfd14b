// Creating authored clips from the library, loading it, and a clip's first build in a lazy library.
#include <benchmark/benchmark.h>

#include <memory>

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

// Loading and parsing every clip file and its art and building every definition, as the
// content checker does (an eager library).
void BM_LoadContent(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary lib;
        lib.loadDirectory(ClipLibrary::contentDirectory());
        benchmark::DoNotOptimize(lib.names().size());
    }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

// Reading and indexing every clip file, building nothing, as the game's start-up does once
// (a lazy library).
void BM_LoadContentLazy(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary lib(BuildMode::Lazy);
        lib.loadDirectory(ClipLibrary::contentDirectory());
        benchmark::DoNotOptimize(lib.names().size());
    }
}
BENCHMARK(BM_LoadContentLazy)->Unit(benchmark::kMillisecond);

// The first clip of a name made by a lazy library: its build, its art files parsed, and the
// instance, as the first entry of a room pays.
void BM_FirstCreateClip(benchmark::State& state, const char* name) {
    HeadlessDriver d;
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<ClipLibrary>(BuildMode::Lazy);
        lib->loadDirectory(ClipLibrary::contentDirectory());
        state.ResumeTiming();
        auto clip = lib->createClip(name);
        benchmark::DoNotOptimize(clip.get());
        state.PauseTiming();
        clip.reset();
        lib.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_FirstCreateClip, room, "AssetHouse12")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCreateClip, largestRoom, "AssetHouse32")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCreateClip, loader, "AssetLoadScene")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCreateClip, title, "AssetStartScene")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
