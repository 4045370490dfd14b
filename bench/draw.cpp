// Cost of drawing: a stage at rest (the renderer is not even called), a room animating at
// 1200 × 800 in software, and the floor any full-window picture costs, one plain copy of a
// 1200 × 800 ARGB buffer. With SDL and a display, the animated room again through the window
// (texture upload and present included).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/display/Art.h"
#include "engine/display/MovieClip.h"
#include "engine/display/TextField.h"
#include "engine/time/Runtime.h"

#ifdef DH_HAVE_SDL
// Times the stage's frame() and drawIfChanged() pair on a small made-up room, once at rest and
// otherwise with its sprites moved before each frame. A benchmark that draws builds its own Room,
// gives the stage a renderer and draws one picture before the timed loop, so first-draw work stays
// out of the result. The buffer copy uses no stage and serves as the yardstick. This macro lets
// the window benchmark in only when SDL is built in.
#define DH_BENCH_SDL 1
#include "engine/backends/sdl/SdlWindow.h"
#endif

using namespace eng;

namespace {

std::shared_ptr<ArtSource> art(const char* key, double w, double h, const char* svg) {
    auto a = std::make_shared<ArtSource>();
    a->key = key, a->svg = svg, a->width = w, a->height = h;
    // The origin defaults to the middle, (20, 20) for the 40 by 40 sprite; Room moves the
    // background's back to the corner.
    a->origin = {w / 2, h / 2};
    return a;
}

// A room: a full-stage background, ten sprites, one subtitle line.
struct Room {
    // Members are built in this order and destroyed in reverse: the scope refers to the runtime,
    // so it must come after it, and the stage is created and released while the scope is in force.
    Runtime runtime{std::make_shared<VirtualClock>()};
    RuntimeScope scope{runtime};
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::shared_ptr<ArtObject>> sprites;

    Room() {
        // Must come before the subtitle is measured below; the destructor takes the measurer away
        // again, so keep only one Room alive at a time.
        installPangoMeasurer();
        auto clip = std::make_shared<MovieClip>();
        auto bg = art("bench/room.svg", 600, 400, R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400">
            <defs><linearGradient id="wall" x1="0" y1="0" x2="0" y2="1">
              <stop offset="0" stop-color="#4b5a66"/><stop offset="1" stop-color="#262d33"/></linearGradient></defs>
            <rect width="600" height="400" fill="url(#wall)"/>
            <rect x="230" y="80" width="140" height="240" fill="#6b4a2f" stroke="#2d1e12" stroke-width="6"/>
            <circle cx="345" cy="205" r="8" fill="#d4b54a"/>
            <rect x="40" y="120" width="120" height="90" fill="#9fb7c4" stroke="#333" stroke-width="5"/>
            <path d="M0 320 L600 320 L600 400 L0 400 Z" fill="#3a3128"/></svg>)SVG");
        bg->origin = {0, 0};
        clip->addChild(std::make_shared<ArtObject>(bg));
        auto spriteArt = art("bench/sprite.svg", 40, 40, R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
            <circle cx="20" cy="20" r="17" fill="#c9803a" stroke="#3b2410" stroke-width="3"/>
            <path d="M12 20 L28 20 M20 12 L20 28" stroke="#fff" stroke-width="3"/></svg>)SVG");
        // Ten sprites share one art source, in three rows at y 60, 150 and 240; the last starts at
        // (535, 60).
        for (int i = 0; i < 10; ++i) {
            auto s = std::make_shared<ArtObject>(spriteArt);
            s->setPosition(40 + i * 55, 60 + (i % 3) * 90);
            sprites.push_back(s);
            clip->addChild(s);
        }
        auto line = std::make_shared<TextField>();
        TextFormat f;
        f.size = 16;
        f.color = 0xFFFFFF;
        line->setDefaultTextFormat(f);
        line->setAutoSize(AutoSize::Left);
        line->setText("This door is locked");
        // Centres the line on the 600-wide stage, so the text and its format have to be set first:
        // a width of 120 would give x = 240.
        line->setPosition(300 - line->textWidth() / 2, 370);
        line->setCacheAsBitmap(true);
        clip->addChild(line);
        clip->stop();
        stage->addChild(clip);
    }
    ~Room() { setTextMeasurer(nullptr); }

    void move(int64_t step) {
        // Each step moves a sprite by 1.5 units, with neighbours 18.5 apart before wrapping. At
        // step 1 the first two stand at x = 41.5 and 60. The remainder keeps x between 40 and
        // 589.5, and dividing as double keeps the half units.
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setX(40 + double((step * 3 + int64_t(i) * 37) % 1100) / 2);
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Room room;
    HeadlessRenderer renderer(1200, 800);
    room.stage->setRenderer(&renderer);
    room.stage->frame(), room.stage->drawIfChanged();  // draws once
    // Taken after the first picture, so the counter shows only draws made inside the loop, as a
    // total rather than per frame.
    uint64_t before = renderer.renders();
    for (auto _ : state) room.stage->frame(), room.stage->drawIfChanged();
    state.counters["draws"] = double(renderer.renders() - before);
}
BENCHMARK(BM_IdleFrame);

void BM_AnimatedFrame1200x800(benchmark::State& state) {
    Room room;
    HeadlessRenderer renderer(1200, 800);
    room.stage->setRenderer(&renderer);
    room.stage->frame(), room.stage->drawIfChanged();
    int64_t step = 0;
    uint64_t before = renderer.renders();
    for (auto _ : state) {
        room.move(++step);
        room.stage->frame(), room.stage->drawIfChanged();
    }
    // Averaged over the iterations: 1 means that every moved frame was drawn.
    state.counters["draws"] = benchmark::Counter(double(renderer.renders() - before), benchmark::Counter::kAvgIterations);
    // A running total for this renderer, with the first picture's work included.
    state.counters["rasterisations"] = double(renderer.cairo().artCache().rasterisations());
}
BENCHMARK(BM_AnimatedFrame1200x800)->Unit(benchmark::kMillisecond);

void BM_CopyFullWindowBuffer(benchmark::State& state) {
    // 960,000 pixels of four bytes, so one pass copies 3,840,000 bytes.
    std::vector<uint32_t> from(1200 * 800, 0xFF336699), to(1200 * 800);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        // These two calls keep the compiler from dropping a copy whose result nobody reads.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_CopyFullWindowBuffer)->Unit(benchmark::kMillisecond);

#ifdef DH_BENCH_SDL
void BM_AnimatedFrameInWindow(benchmark::State& state) {
    Room room;
    SdlWindow window;
    if (!window.open("bench", 1200, 800)) {
        state.SkipWithError("no display");
        return;
    }
    room.stage->setRenderer(&window);
    room.stage->frame(), room.stage->drawIfChanged();
    int64_t step = 0;
    for (auto _ : state) {
        room.move(++step);
        room.stage->frame(), room.stage->drawIfChanged();
        // Inside the timed loop, so event handling counts towards the frame's cost.
        window.pumpEvents(*room.stage);
    }
    // The window was declared after the room and is destroyed before it, so the stage lets go of
    // it first.
    room.stage->setRenderer(nullptr);
}
BENCHMARK(BM_AnimatedFrameInWindow)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
