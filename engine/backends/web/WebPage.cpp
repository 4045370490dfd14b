#include "engine/backends/web/WebPage.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/backends/web/WebBridge.h"
#include "engine/backends/web/WebServices.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"

namespace eng {

namespace {

WebPage* thePage = nullptr;
// An animation frame may come a little before the frame is due: it runs the frame rather than
// wait a whole display refresh more.
constexpr double kEarlyMs = 6;
// Further away than this, the next frame is waited for with a timer rather than animation frames.
constexpr double kTimerMs = 34;
// Frame intervals longer than this are the background's: notices do not wait for a frame.
constexpr double kSlowFrameMs = 1000;
// How often the network is looked at between such frames while a request is in flight.
constexpr double kNoticePollMs = 50;
// Longer waits are left to a notice (a browser's timer holds at most about 24 days).
constexpr double kLongestWaitMs = 1e9;

}  // namespace

PageClock::PageClock(double rate) : rate_(rate > 0 ? rate : 1), startMs_(dh_now_ms()) {}
double PageClock::nowMs() const { return at(dh_now_ms()); }

WebPage::WebPage(Stage& stage, WebRenderer& renderer, WebAudioService* audio, const PageClock& clock)
    : stage_(stage), renderer_(renderer), audio_(audio), clock_(clock) {
    thePage = this;
    visible_ = !dh_page_hidden();
}

WebPage::~WebPage() {
    if (thePage == this) thePage = nullptr;
    dh_loop_request(2, 0);
}

void WebPage::start() {
    stage_.setRenderer(&renderer_);
    stage_.markDirty();
    pacer_.restart(clock_.nowMs());
    dh_loop_request(0, 0);
}

void WebPage::tick(double now) {
    ++callbacks_;
    now = clock_.at(std::max(now, dh_now_ms())) + kEarlyMs;
    // While frames are far apart (the background), notices, timers and the network are served
    // between them.
    if (stage_.frameIntervalMs() > kSlowFrameMs) stage_.processNotices();
    FramePacer::Step step =
        pacer_.next(stage_.frameNeed(), Runtime::current().nowMs(), now, stage_.frameIntervalMs());
    bool drew = false;
    if (step.kind == FramePacer::Step::Kind::RunFrame) {
        stage_.frame();
        drew = stage_.drawIfChanged();
        pacer_.frameRanAt(now, stage_.frameIntervalMs());
    }
    if (drawWanted_) {
        // Art decoded since the last drawing is shown: by the frame's drawing when there was
        // one (a callback never draws twice), or by a drawing of its own.
        drawWanted_ = false;
        if (!drew) {
            stage_.markDirty();
            stage_.drawIfChanged();
        }
    }
    schedule(now);
}

void WebPage::schedule(double now) {
    if (drawWanted_) return dh_loop_request(0, 0);
    const double interval = stage_.frameIntervalMs();
    const bool slow = interval > kSlowFrameMs;
    if (slow && stage_.hasPendingNotices()) return dh_loop_request(1, 0);
    FramePacer::Step step = pacer_.next(stage_.frameNeed(), Runtime::current().nowMs(), now, interval);
    double wakeAt = std::numeric_limits<double>::infinity();
    if (step.kind == FramePacer::Step::Kind::RunFrame) wakeAt = now;
    else if (step.kind == FramePacer::Step::Kind::SleepUntil) wakeAt = step.wakeAtMs;
    if (slow) {
        if (stage_.sourcesNeedTicking()) wakeAt = std::min(wakeAt, now + kNoticePollMs);
        double timer = Runtime::current().msUntilNextTimer();
        if (timer >= 0) wakeAt = std::min(wakeAt, now + timer);
    }
    double wait = wakeAt - now;
    if (!(wait < kLongestWaitMs)) return dh_loop_request(2, 0);  // until a notice wakes the page
    // A hidden page gets no animation frames: its (rare) frames come by timer, and so do the
    // frames of a clock faster than the display.
    if (!visible_ || wait > kTimerMs || clock_.rate() > 1) dh_loop_request(1, clock_.browserMs(std::max(0.0, wait)));
    else dh_loop_request(0, 0);
}

void WebPage::wake() { schedule(clock_.nowMs()); }

void WebPage::pointer(int action, double x, double y, bool touch) {
    if (touch && services().app) services().app->noteTouch();
    std::optional<Point> p = renderer_.toStage(stage_, x, y);
    whenComplete([this, action, p] {
        switch (action) {
            case 0:
                pressedOnStage_ = p.has_value();
                if (p) stage_.postPointer(PointerAction::Down, p->x, p->y);
                break;
            case 1:
                if (p) stage_.postPointer(PointerAction::Move, p->x, p->y);
                break;
            default: {
                if (!pressedOnStage_) break;
                pressedOnStage_ = false;
                // Released over a bar, or the browser took the touch over: it clicks nothing.
                Point at = p && action == 2 ? *p : Point{-1, -1};
                stage_.postPointer(PointerAction::Up, at.x, at.y);
                break;
            }
        }
    });
    wake();
}

void WebPage::whenComplete(std::function<void()> input) {
    if (restComplete_) return input();
    heldInput_.push_back(std::move(input));
}

void WebPage::restComplete() {
    if (restComplete_) return;
    restComplete_ = true;
    if (!heldInput_.empty()) trace("page", heldInput_.size(), " input events waited for the rest of the content");
    auto held = std::move(heldInput_);
    heldInput_.clear();
    for (auto& input : held) input();
    wake();
}

void WebPage::visibility(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (audio_) audio_->suspend(!visible);
    stage_.postActivation(visible);
    if (visible) stage_.markDirty();
    wake();
}

void WebPage::back() {
    whenComplete([this] {
        stage_.postKey(Key::Back, [](bool prevented) {
            if (!prevented && services().app) services().app->quit();
        });
    });
    wake();
}

void WebPage::resized() {
    renderer_.resize();
    stage_.markDirty();
    wake();
}

void WebPage::artReady(bool sharper) {
    // Art decoded ahead of being shown (the next scene's) changes nothing on the canvas yet.
    if (!sharper && !renderer_.artPending()) return;
    drawWanted_ = true;
    wake();
}

void WebApplication::setTitle(const std::string& title) {
    Application::setTitle(title);
    dh_page_title(title.c_str());
}

void WebApplication::quit() {
    Application::quit();
    dh_loop_request(2, 0);
    dh_page_leave();
}

bool WebUrlOpener::open(const std::string& url) {
    if (!isHttpUrl(url) || url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
        trace("page", "refused to open ", url, ": only http and https addresses are opened");
        return false;
    }
    if (!dh_page_open(url.c_str())) {
        trace("page", "the browser did not open ", url);
        return false;
    }
    return true;
}

Stage* webPageStage() { return thePage ? &thePage->stage() : nullptr; }
StageView webPageView() { return thePage ? thePage->view() : StageView{}; }
bool webPageComplete() { return thePage && thePage->pictureComplete(); }

void wakeWebPage() {
    if (thePage) thePage->wake();
}

}  // namespace eng

extern "C" {
EMSCRIPTEN_KEEPALIVE void dh_web_tick(double now) {
    if (eng::thePage) eng::thePage->tick(now);
}
EMSCRIPTEN_KEEPALIVE void dh_web_wake() { eng::wakeWebPage(); }
EMSCRIPTEN_KEEPALIVE void dh_web_pointer(int action, double x, double y, int touch) {
    if (eng::thePage) eng::thePage->pointer(action, x, y, touch != 0);
}
EMSCRIPTEN_KEEPALIVE void dh_web_visibility(int visible) {
    if (eng::thePage) eng::thePage->visibility(visible != 0);
}
EMSCRIPTEN_KEEPALIVE void dh_web_back() {
    if (eng::thePage) eng::thePage->back();
}
EMSCRIPTEN_KEEPALIVE void dh_web_resized() {
    if (eng::thePage) eng::thePage->resized();
}
// how: 1 an art's document decoded, 0 it cannot be, 2 a sharper raster of art shown from a stand-in.
EMSCRIPTEN_KEEPALIVE void dh_web_art_ready(int, int how) {
    if (eng::thePage) eng::thePage->artReady(how == 2);
}
EMSCRIPTEN_KEEPALIVE void dh_web_rest_complete() {
    if (eng::thePage) eng::thePage->restComplete();
}
EMSCRIPTEN_KEEPALIVE double dh_web_callbacks() { return eng::thePage ? double(eng::thePage->callbacks()) : 0; }
}
