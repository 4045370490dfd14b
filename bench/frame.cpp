// Cost of one frame of the loop without drawing.
#include <benchmark/benchmark.h>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/display/MovieClip.h"

using namespace eng;

namespace {

// Times the headless driver's frame() on three trees: a large one with many playing clips, a small
// scene whose clip is stopped, and a small one whose clip plays. The trees are built before the
// timed loop, so only the frames are measured. The playing clips take their timeline from
// loopTimeline, which moves and fades one child between the first and last frame; clips may share
// it because it is handed out as const.
std::shared_ptr<const Timeline> loopTimeline(int frames) {
    auto t = std::make_shared<Timeline>();
    t->totalFrames = frames;
    t->name = "loop";
    ChildDef d;
    d.name = "part";
    // Makes a new sprite on each call, so clips sharing this timeline do not share a child.
    d.create = [] { return std::make_shared<Sprite>(); };
    Keyframe a, b;
    // The two keyframes span the whole loop, so pass at least 2 frames or both land on frame 1.
    a.frame = 1, a.tween = true, b.frame = frames;
    b.state.x = 100, b.state.alpha = 0.5;
    d.track = {a, b};
    t->children.push_back(d);
    return t;
}

// 2,000 display objects, 200 of them playing clips, in 20 groups.
void BM_FrameLargeTree(benchmark::State& state) {
    HeadlessDriver d;
    auto tl = loopTimeline(30);
    int objects = 0;
    for (int g = 0; g < 20; ++g) {
        auto group = std::make_shared<Sprite>();
        d.stage().addChild(group);
        ++objects;
        for (int i = 0; i < 10; ++i) {
            group->addChild(std::make_shared<MovieClip>(tl));  // a clip and its child: 2 objects
            objects += 2;
        }
        // Tops each group up to 100 objects: the group, ten clips with their children (20) and 79
        // plain sprites, 2,000 in all after 20 groups.
        while (objects < (g + 1) * 100) {
            auto s = std::make_shared<Sprite>();
            s->setPosition(objects % 600, objects % 400);
            group->addChild(s);
            ++objects;
        }
    }
    for (auto _ : state) d.frame();
    state.counters["objects"] = objects;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameLargeTree);

// A small scene at rest: a room clip stopped, a dozen hotspots.
void BM_FrameSmallSceneAtRest(benchmark::State& state) {
    HeadlessDriver d;
    auto t = std::make_shared<Timeline>();
    t->totalFrames = 21;
    // Stops the clip on its first frame, so the other 20 are not played.
    t->addAction(1, {FrameAction::Stop, {}});
    auto room = std::make_shared<MovieClip>(t);
    auto bg = std::make_shared<Sprite>();
    room->addChild(bg);
    for (int i = 0; i < 12; ++i) {
        auto h = std::make_shared<Sprite>();
        h->graphics().fillRect(0, 0, 40, 40, 0, 0);
        // Spots 40 wide at steps of 45 leave gaps of 5; the last begins at x = 495.
        h->setPosition(i * 45, 200);
        bg->addChild(h);
    }
    d.stage().addChild(room);
    for (auto _ : state) d.frame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameSmallSceneAtRest);

// The same small scene while its clip plays a segment.
void BM_FrameSmallScenePlaying(benchmark::State& state) {
    HeadlessDriver d;
    auto tl = loopTimeline(20);
    auto room = std::make_shared<MovieClip>(tl);
    for (int i = 0; i < 12; ++i) room->addChild(std::make_shared<Sprite>());
    d.stage().addChild(room);
    for (auto _ : state) d.frame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameSmallScenePlaying);

}  // namespace

BENCHMARK_MAIN();
