#include "engine/backends/sdl/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"

namespace eng {

namespace {

// Frame intervals above this count as "far away": notices are then handled between frames.
constexpr double kSlowFrameMs = 100;
// How often notices are handled while frames are far away.
constexpr double kNoticePollMs = 30;

double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool parsePresentation(const std::string& name, Presentation& out) {
    if (name == "auto") out = Presentation::Automatic;
    else if (name == "software") out = Presentation::Software;
    else if (name == "hardware") out = Presentation::Hardware;
    else return false;
    return true;
}

namespace {

// Whether the machine has a GPU that a hardware renderer could draw with: a DRM render node.
// Looking costs no library; asking GL would load the driver, which is what software avoids.
bool hasRenderDevice() {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// Pixel formats whose memory is cairo's ARGB32 (or its opaque twin) on this machine.
bool sameAsCairo(uint32_t format) {
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const std::string& title, int width, int height, Presentation presentation, bool vsync) {
    close();
    if (presentation == Presentation::Automatic)
        presentation = hasRenderDevice() ? Presentation::Hardware : Presentation::Software;
    // The window's surface is the window system's own memory, not a texture drawn through GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, presentation == Presentation::Software ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        trace("window", "no display: ", SDL_GetError());
        return false;
    }
    videoInit_ = true;
    // With no display SDL falls back on drivers that show nothing; they are used only when
    // asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy")) &&
        !(asked && !SDL_strcasecmp(asked, driver))) {
        trace("window", "no display (SDL found only its ", driver, " driver)");
        close();
        return false;
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
    // The close button comes as a closing notice that the game may answer (see handle).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
                               std::max(height, 1), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        trace("window", "cannot open a window: ", SDL_GetError());
        close();
        return false;
    }
    presentation_ = presentation;
    if (presentation_ == Presentation::Software && !SDL_GetWindowSurface(window_)) {
        trace("window", "the window has no surface of its own (", SDL_GetError(), "); presenting through SDL's renderer");
        presentation_ = Presentation::Hardware;
    }
    if (presentation_ == Presentation::Hardware) {
        renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (!renderer_) {
            trace("window", "cannot draw in the window: ", SDL_GetError());
            close();
            return false;
        }
    }
    if (!ensureTarget()) {
        close();
        return false;
    }
    // Everything on the stage is something to tap: the pointing hand throughout.
    cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (cursor_) SDL_SetCursor(cursor_);
    quit_ = false;
    active_ = true;
    shownSomething_ = false;
    return true;
}

void SdlWindow::close() {
    if (auto s = std::dynamic_pointer_cast<Stage>(lastStage_.lock()))
        if (s->renderer() == this) s->setRenderer(nullptr);
    lastStage_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);  // its surface goes with it
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    texture_ = nullptr, renderer_ = nullptr, window_ = nullptr, surface_ = nullptr;
    texW_ = texH_ = 0;
    drawn_ = false;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInit_ = false;
}

bool SdlWindow::ensureTarget() {
    if (presentation_ == Presentation::Hardware) return ensureTexture();
    // The surface is made again whenever the window's size changed.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->w <= 0 || s->h <= 0) {
        trace("window", "the window has no surface: ", SDL_GetError());
        texW_ = texH_ = 0;
        return false;
    }
    if (s != surface_ || s->w != texW_ || s->h != texH_) {
        surface_ = s;
        texW_ = s->w, texH_ = s->h;
        surfaceFresh_ = true;
        drawn_ = false;
    }
    return true;
}

bool SdlWindow::ensureTexture() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    w = std::max(w, 1), h = std::max(h, 1);
    if (texture_ && w == texW_ && h == texH_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
        trace("window", "cannot make a ", w, "x", h, " picture: ", SDL_GetError());
        texW_ = texH_ = 0;
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    texW_ = w, texH_ = h;
    drawn_ = false;
    return true;
}

void SdlWindow::render(Stage& stage) {
    if (!window_ || !ensureTarget()) return;
    lastStage_ = stage.weak_from_this();
    if (presentation_ == Presentation::Software) {
        // Cairo draws into a picture of its own, which is then set beside what the window
        // shows: only what differs is copied and pushed.
        cairo_.setOutputSize(texW_, texH_);
        cairo_.render(stage);
        noteShown(cairo_.surface());
        bool whole = surfaceFresh_;
        surfaceFresh_ = false;
        drawn_ = true;
        presentSoftware(whole);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    bool done = false;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        // Cairo draws straight into the texture's memory: ARGB8888 is cairo's ARGB32.
        cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_ARGB32, texW_, texH_, pitch);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            cairo_.renderTo(s, stage);
            noteShown(s);
            done = true;
        }
        cairo_surface_destroy(s);
        SDL_UnlockTexture(texture_);
    }
    if (!done) {
        cairo_.setOutputSize(texW_, texH_);
        cairo_.render(stage);
        cairo_surface_t* s = cairo_.surface();
        noteShown(s);
        SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
    }
    drawn_ = true;
    present();
}

void SdlWindow::noteShown(cairo_surface_t* s) {
    if (shownSomething_) return;
    // Until the first picture with something in it, look for a pixel that is not the background.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s), w = cairo_image_surface_get_width(s);
    uint32_t bg = *reinterpret_cast<const uint32_t*>(data);
    for (int y = 0; y < cairo_image_surface_get_height(s) && !shownSomething_; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] != bg) {
                shownSomething_ = true;
                break;
            }
    }
}

void SdlWindow::presentSoftware(bool whole) {
    if (!surface_ || !drawn_) return;
    cairo_surface_t* pic = cairo_.surface();
    cairo_surface_flush(pic);
    const uint8_t* src = cairo_image_surface_get_data(pic);
    const int stride = cairo_image_surface_get_stride(pic);
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    if (sameAsCairo(surface_->format->format)) {
        if (whole) {
            for (int y = 0; y < texH_; ++y)
                std::memcpy(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch,
                            src + size_t(y) * stride, size_t(texW_) * 4);
            rects_.assign(1, PixelRect{0, 0, texW_, texH_});
            pushedPixels_ = long(texW_) * texH_;
        } else {
            pushedPixels_ = copyChangedPixels(src, stride, static_cast<uint8_t*>(surface_->pixels), surface_->pitch,
                                              texW_, texH_, rects_);
        }
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    } else {
        // Another layout of pixels: SDL converts the whole picture.
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(src), texW_, texH_, 32, stride,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (from) {
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(from, nullptr, surface_, nullptr);
            SDL_FreeSurface(from);
        }
        rects_.assign(1, PixelRect{0, 0, texW_, texH_});
        pushedPixels_ = long(texW_) * texH_;
    }
    if (rects_.empty()) return;
    static_assert(sizeof(PixelRect) == sizeof(SDL_Rect), "the rectangles are handed to SDL as they are");
    SDL_UpdateWindowSurfaceRects(window_, reinterpret_cast<const SDL_Rect*>(rects_.data()), int(rects_.size()));
}

void SdlWindow::present() {
    if (presentation_ == Presentation::Software) {
        // The window was exposed: its whole surface is shown again.
        if (surface_ && drawn_) SDL_UpdateWindowSurface(window_);
        return;
    }
    if (!renderer_ || !texture_ || !drawn_) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

Point SdlWindow::toStage(const Stage& stage, double wx, double wy) const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return {wx, wy};
    return {wx * stage.stageWidth() / w, wy * stage.stageHeight() / h};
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
    switch (ev.type) {
        case SDL_QUIT:  // a signal, or the system ending the session
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as touch events
            {
                Point p = toStage(stage, ev.motion.x, ev.motion.y);
                pointer(stage, PointerAction::Move, p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            {
                Point p = toStage(stage, ev.button.x, ev.button.y);
                pointer(stage, ev.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up, p.x, p.y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = ev.tfinger;
            if (ev.type == SDL_FINGERDOWN) eng::services().app->noteTouch();
            if (ev.type == SDL_FINGERDOWN && finger_ < 0) finger_ = f.fingerId;
            if (f.fingerId != finger_) break;  // a second finger is ignored
            double x = std::clamp(double(f.x), 0.0, 1.0) * stage.stageWidth();
            double y = std::clamp(double(f.y), 0.0, 1.0) * stage.stageHeight();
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
        case SDL_KEYDOWN: {
            if (ev.key.repeat) break;
            SDL_Keycode k = ev.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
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

void SdlWindow::run(Stage& stage, std::function<bool()> keepGoing) {
    if (!window_) {
        trace("window", "the frame loop needs an open window");
        return;
    }
    stage.setRenderer(this);
    lastStage_ = stage.weak_from_this();
    stage.markDirty();  // the first frame draws
    // due: when the next frame should start. Frames keep to their times; a loop that falls
    // more than a frame behind starts counting again from now rather than racing to catch up.
    double due = wallMs();
    while (!quit_ && (!keepGoing || keepGoing())) {
        pumpEvents(stage);
        if (quit_) break;
        double interval = stage.frameIntervalMs();
        double now = wallMs();
        if (now >= due) {
            stage.frame();
            stage.drawIfChanged();
            double next = stage.frameIntervalMs();  // the frame may have changed the rate
            due = now - due > next ? now + next : due + next;
            continue;
        }
        bool slow = interval > kSlowFrameMs;
        double wait = due - now;
        if (slow) {
            wait = std::min(wait, kNoticePollMs);
            double timer = Runtime::current().msUntilNextTimer();
            if (timer >= 0) wait = std::min(wait, timer);
        }
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, int(std::ceil(std::max(wait, 0.0))))) handle(ev, stage);
        if (slow) {
            pumpEvents(stage);
            stage.processNotices();
        }
        // The frame rate may have changed during a frame or a notice: the next frame is due one
        // new interval after the last one began.
        double newInterval = stage.frameIntervalMs();
        if (newInterval != interval) due += newInterval - interval;
    }
    flushMove(stage);
    if (stage.renderer() == this) stage.setRenderer(nullptr);
}

bool SdlWindow::saveScreenshot(Stage& stage, const std::string& path) {
    cairo_.setOutputSize(texW_ > 0 ? texW_ : 1200, texH_ > 0 ? texH_ : 800);
    cairo_.render(stage);
    return writePng(cairo_.surface(), path);
}

bool SdlWindow::openUrl(const std::string& url) {
    auto starts = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) {
        trace("window", "refused to open ", url, ": only http and https addresses are opened");
        return false;
    }
    if (url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
        trace("window", "refused to open an address with spaces or quotes: ", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        trace("window", "cannot open ", url, ": ", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace eng
