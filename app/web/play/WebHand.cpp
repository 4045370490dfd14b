#include "app/web/play/WebHand.h"

#include <emscripten.h>

#include <cmath>

#include "app/web/play/PlayBridge.h"
#include "engine/backends/web/WebBridge.h"
#include "engine/backends/web/WebPage.h"
#include "engine/time/Runtime.h"

namespace play {

namespace {
// How long the hand leaves the page to itself between two looks, in the browser's milliseconds.
constexpr int kPollMs = 3;
// The longest a screen may take to come to rest, in the browser's seconds.
constexpr double kSettleLimitMs = 240000;
// How long the hand waits for a frame to take a gesture in, in the browser's milliseconds (a
// gesture that reaches nothing of the page wakes no frame).
constexpr double kInputLimitMs = 2000;
// How long a screen that runs no frames must stay so before the hand counts it at rest, on
// the game's clock.
constexpr double kQuietMs = 600;

double gameNow() { return eng::Runtime::current().nowMs(); }
void pause() { emscripten_sleep(kPollMs); }
}  // namespace

// As the window's hand: at rest when nothing has moved for a moment, and the canvas shows all
// of its art.
bool WebHand::settle() {
    const double limit = dh_now_ms() + kSettleLimitMs;
    double quietSince = -1;
    uint64_t quietFrom = 0;
    for (; dh_now_ms() < limit; pause()) {
        const uint64_t ran = stage_.framesRun();
        const bool resting = stage_.frameNeed().kind == eng::Stage::FrameNeed::Kind::Rest;
        if ((!resting && !atRest(stage_)) || !eng::webPageComplete()) {
            quietSince = -1;
            continue;
        }
        if (quietSince < 0) quietSince = gameNow(), quietFrom = ran;
        if (!resting && ran < quietFrom + 3) continue;
        if (gameNow() - quietSince >= kQuietMs) return true;
    }
    return false;
}

// n frames, or the time of n frames when the stage rests before they have run.
void WebHand::frames(int n) {
    const uint64_t until = stage_.framesRun() + uint64_t(n);
    const double end = gameNow() + n * stage_.frameIntervalMs();
    while (stage_.framesRun() < until &&
           (stage_.frameNeed().kind == eng::Stage::FrameNeed::Kind::EveryFrame || gameNow() < end))
        pause();
}

void WebHand::gesture(const std::vector<std::pair<Action, eng::Point>>& actions) {
    // Stage points as the canvas's pixels, which the page turns into the page's own.
    const eng::StageView v = eng::webPageView();
    std::vector<double> list;
    for (const auto& [action, p] : actions) {
        list.push_back(double(int(action)));
        list.push_back(v.x + p.x * v.w / stage_.stageWidth());
        list.push_back(v.y + p.y * v.h / stage_.stageHeight());
    }
    // The page takes the input in as notices, and a frame handles them: one after this one,
    // which may have run before the hand looks again.
    const uint64_t from = stage_.framesRun();
    const int id = dh_play_gesture(list.data(), int(actions.size()));
    while (dh_play_delivered() < id) pause();
    const double limit = dh_now_ms() + kInputLimitMs;
    while ((stage_.framesRun() <= from || stage_.hasPendingNotices()) && dh_now_ms() < limit) pause();
    frames(1);
}

void WebHand::tap(eng::Point at) { gesture({{Action::Down, at}, {Action::Up, at}}); }

// As the window's hand drags: each step of the finger in a frame of its own.
void WebHand::drag(eng::Point a, eng::Point b) {
    gesture({{Action::Down, a}});
    for (int i = 1; i <= 8; ++i) gesture({{Action::Move, {a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8}}});
    gesture({{Action::Up, b}});
}

void WebHand::move(eng::Point to) { gesture({{Action::Hover, to}}); }

bool WebHand::look(std::vector<uint32_t>& picture) {
    const double limit = dh_now_ms() + kSettleLimitMs;
    while (!eng::webPageComplete())
        if (dh_now_ms() > limit) return false;
        else pause();
    picture.assign(size_t(kSightWidth) * kSightHeight, 0);
    const eng::StageView v = eng::webPageView();
    return dh_play_look(picture.data(), kSightWidth, kSightHeight, v.x, v.y, v.w, v.h) != 0;
}

}  // namespace play
