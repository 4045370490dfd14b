#include "app/playthrough/WindowHand.h"

#include <SDL.h>
#include <cairo.h>

#include <cmath>

namespace play {

namespace {
double secondsNow() { return SDL_GetTicks64() / 1000.0; }
// The longest a screen may take to come to rest, whatever the machine's load.
constexpr double kSettleLimitS = 240;
// How long a screen that runs no frames must stay so before the hand counts it at rest.
constexpr double kQuietS = 0.6;
}  // namespace

// The screen is at rest when nothing has moved for a moment: for frames that run, three of
// them changed nothing and nothing moves (as for the headless hand), for a stage that runs no
// frames at all (Stage::frameNeed says it rests) no frame could say otherwise. The loop is asked
// again every tenth of a second.
bool WindowHand::settle() {
    const double limit = secondsNow() + kSettleLimitS;
    double quietSince = -1;
    uint64_t quietFrom = 0;
    bool settled = false;
    window_.run(
        stage_,
        [&] {
            if (!look() || secondsNow() > limit) return false;
            const uint64_t ran = stage_.framesRun();
            const bool resting = stage_.frameNeed().kind == eng::Stage::FrameNeed::Kind::Rest;
            if (!resting && !atRest(stage_)) {
                quietSince = -1;
                return true;
            }
            if (quietSince < 0) quietSince = secondsNow(), quietFrom = ran;
            if (!resting && ran < quietFrom + 3) return true;
            if (secondsNow() - quietSince < kQuietS) return true;
            return !(settled = true);
        },
        100);
    return settled;
}

// n frames, or the time of n frames when the stage rests before they have run.
void WindowHand::frames(int n) {
    const uint64_t until = stage_.framesRun() + uint64_t(n);
    const double interval = stage_.frameIntervalMs();
    const uint64_t end = SDL_GetTicks64() + uint64_t(std::ceil(n * interval));
    window_.run(
        stage_,
        [&] {
            if (!look() || stage_.framesRun() >= until) return false;
            return stage_.frameNeed().kind == eng::Stage::FrameNeed::Kind::EveryFrame || SDL_GetTicks64() < end;
        },
        interval);
}

// The game's own picture is read: at rest it is the stage as it stands. A window of another
// size than the sight's has the game's renderer (its rasters, its cache) draw the stage once
// more at the sight's size, into a picture let go at once.
bool WindowHand::look(std::vector<uint32_t>& picture) {
    cairo_surface_t* shown = window_.shownPicture();
    if (shown && window_.drawableWidth() == kSightWidth && window_.drawableHeight() == kSightHeight) {
        cairo_surface_flush(shown);
        readSight(cairo_image_surface_get_data(shown), cairo_image_surface_get_stride(shown), picture);
        return true;
    }
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSightWidth, kSightHeight);
    if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pic);
        return false;
    }
    window_.cairo().renderTo(pic, stage_);
    cairo_surface_flush(pic);
    readSight(cairo_image_surface_get_data(pic), cairo_image_surface_get_stride(pic), picture);
    cairo_surface_destroy(pic);
    return true;
}

void WindowHand::push(uint32_t type, eng::Point sp) {
    eng::Point w = window_.toWindow(stage_, sp);
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
        ev.motion.x = int(std::lround(w.x)), ev.motion.y = int(std::lround(w.y));
    } else {
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = int(std::lround(w.x)), ev.button.y = int(std::lround(w.y));
    }
    if (type == SDL_MOUSEBUTTONDOWN && log_) log_->pressed();
    SDL_PushEvent(&ev);
}

void WindowHand::deliver() {
    // The window takes the events in at once, as notices; the next frame handles them all.
    window_.pumpEvents(stage_);
    const uint64_t from = stage_.framesRun();
    window_.run(stage_, [&] { return look() && (stage_.framesRun() <= from || stage_.hasPendingNotices()); });
    frames(1);
}

// A click lands where the pointer comes down: the move, the press and the release reach the
// game in one frame, so that nothing under the pointer (an item strip that follows the mouse)
// moves between them.
void WindowHand::tap(eng::Point p) {
    push(SDL_MOUSEMOTION, p);
    push(SDL_MOUSEBUTTONDOWN, p);
    push(SDL_MOUSEBUTTONUP, p);
    deliver();
}

void WindowHand::move(eng::Point to) {
    push(SDL_MOUSEMOTION, to);
    deliver();
}

void WindowHand::drag(eng::Point a, eng::Point b) {
    push(SDL_MOUSEMOTION, a);
    deliver();
    push(SDL_MOUSEBUTTONDOWN, a);
    deliver();
    for (int i = 1; i <= 8; ++i) {
        push(SDL_MOUSEMOTION, {a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8});
        deliver();
    }
    push(SDL_MOUSEBUTTONUP, b);
    deliver();
}

}  // namespace play
