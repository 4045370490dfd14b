// The window's input: SDL's events turned into the stage's notices (pointer, keys, activation,
// closing), and window points mapped to stage points and back.
#include "engine/backends/sdl/SdlWindow.h"

#include <SDL.h>

#include <cmath>

#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace eng {

std::optional<Point> SdlWindow::toStage(const Stage& stage, double wx, double wy) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return Point{wx, wy};
    // Window coordinates to output pixels (more of them on a high-density screen), then the
    // inverse of the fit the picture was drawn with.
    int ow = outW_, oh = outH_;
    StageView v = view_;
    if (ow <= 0 || oh <= 0 || v.w <= 0) {
        ow = w, oh = h;
        v = fitStage(w, h, stage.stageWidth(), stage.stageHeight(), fit_);
    }
    return stagePointIn(v, wx * ow / w, wy * oh / h, stage.stageWidth(), stage.stageHeight());
}

Point SdlWindow::toWindow(const Stage& stage, Point sp) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return sp;
    int ow = outW_, oh = outH_;
    StageView v = view_;
    if (ow <= 0 || oh <= 0 || v.w <= 0) {
        ow = w, oh = h;
        v = fitStage(w, h, stage.stageWidth(), stage.stageHeight(), fit_);
    }
    double px = v.x + sp.x * v.w / stage.stageWidth(), py = v.y + sp.y * v.h / stage.stageHeight();
    return {px * w / ow, py * h / oh};
}

void SdlWindow::mouseButton(Stage& stage, bool down, double wx, double wy) {
    std::optional<Point> p = toStage(stage, wx, wy);
    if (down) {
        // A press on the bars goes nowhere, and neither does its release.
        pressedOnStage_ = p.has_value();
        if (p) pointer(stage, PointerAction::Down, p->x, p->y);
        return;
    }
    if (!pressedOnStage_) return;
    pressedOnStage_ = false;
    // Released over a bar: the press ends off the stage, where it clicks nothing.
    Point at = p ? *p : Point{-1, -1};
    pointer(stage, PointerAction::Up, at.x, at.y);
}

void SdlWindow::flushMove(Stage& stage) {
    if (!pendingMove_) return;
    stage.postPointer(PointerAction::Move, pendingMove_->x, pendingMove_->y);
    pendingMove_.reset();
}

void SdlWindow::pointer(Stage& stage, PointerAction a, double x, double y) {
    if (a == PointerAction::Move) {
        pendingMove_ = Point{x, y};  // moves between two other notices are merged
        return;
    }
    flushMove(stage);
    stage.postPointer(a, x, y);
}

void SdlWindow::setActive(Stage& stage, bool active) {
    if (active == active_) return;
    active_ = active;
    stage.postActivation(active);
}

void SdlWindow::handle(const SDL_Event& ev, Stage& stage) {
    if (takeWake(ev)) return;
    switch (ev.type) {
        case SDL_QUIT:  // a signal, or the system ending the session
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as touch events
            {
                // Over a bar nothing is under the pointer.
                Point p = toStage(stage, ev.motion.x, ev.motion.y).value_or(Point{-1, -1});
                pointer(stage, PointerAction::Move, p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            mouseButton(stage, ev.type == SDL_MOUSEBUTTONDOWN, ev.button.x, ev.button.y);
            break;
        case SDL_MOUSEWHEEL:
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            {
                // Down or to the right scrolls on.
                double steps = double(ev.wheel.preciseX) - double(ev.wheel.preciseY);
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                if (steps == 0) break;
                flushMove(stage);
                stage.postWheel(steps);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = ev.tfinger;
            if (ev.type == SDL_FINGERDOWN) eng::services().app->noteTouch();
            if (ev.type == SDL_FINGERDOWN && finger_ < 0) finger_ = f.fingerId;
            if (f.fingerId != finger_) break;  // a second finger is ignored
            // Touch positions are fractions of the window; a finger on a bar goes nowhere.
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            std::optional<Point> at =
                toStage(stage, std::clamp(double(f.x), 0.0, 1.0) * w, std::clamp(double(f.y), 0.0, 1.0) * h);
            if (ev.type == SDL_FINGERDOWN && !at) {
                finger_ = -1;
                break;
            }
            Point p = at.value_or(Point{-1, -1});
            double x = p.x, y = p.y;
            if (ev.type == SDL_FINGERDOWN) {
                pointer(stage, PointerAction::Move, x, y);  // hover first, as a mouse would
                pointer(stage, PointerAction::Down, x, y);
            } else if (ev.type == SDL_FINGERMOTION) {
                pointer(stage, PointerAction::Move, x, y);
            } else {
                pointer(stage, PointerAction::Up, x, y);
                finger_ = -1;
            }
            break;
        }
        case SDL_KEYUP:
            if (ev.key.keysym.sym == SDLK_TAB) {
                flushMove(stage);
                stage.postKeyUp(Key::Tab);
            }
            break;
        case SDL_KEYDOWN: {
            if (ev.key.repeat) break;
            SDL_Keycode k = ev.key.keysym.sym;
            bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                toggleFullscreen();
            } else if (k == SDLK_TAB) {
                if (!alt) {
                    flushMove(stage);
                    stage.postKey(Key::Tab);
                }
            } else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
                flushMove(stage);
                stage.postKey(Key::Back, [this](bool prevented) {
                    if (!prevented) quit_ = true;
                });
            } else if (k == SDLK_HOME || k == SDLK_AC_HOME) {
                flushMove(stage);
                stage.postKey(Key::Home);
            } else if (k == SDLK_MENU) {
                stage.postKey(Key::Menu);
            } else if (k == SDLK_AC_SEARCH) {
                stage.postKey(Key::Search);
            }
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            textureLost(ev.type == SDL_RENDER_DEVICE_RESET);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setActive(stage, false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setActive(stage, true);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: setActive(stage, false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: setActive(stage, true); break;
                case SDL_WINDOWEVENT_CLOSE:
                    // The close button asks the game first: a listener may keep the window.
                    flushMove(stage);
                    stage.post([this, &stage] {
                        Event e(events::CLOSING);
                        stage.dispatchEvent(e);
                        if (!e.defaultPrevented()) quit_ = true;
                    });
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: resized_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED: present(); break;
                case SDL_WINDOWEVENT_LEAVE:
                    // The pointer left the window: nothing is under it any more.
                    pointer(stage, PointerAction::Move, -1, -1);
                    break;
                default: break;
            }
            break;
        default:
            break;
    }
}

void SdlWindow::pumpEvents(Stage& stage) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev, stage);
    flushMove(stage);
    if (resized_) {
        resized_ = false;
        // A new size needs a new picture at once, whatever the frame rate.
        if (ensureTarget() && texW_ > 0) render(stage);
    }
}

}  // namespace eng
