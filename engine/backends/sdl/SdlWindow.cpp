// The window itself and its presentation: opening and closing, the picture drawn by cairo
// and shown in software or through SDL's renderer, the bars, the icon, the full screen.
#include "engine/backends/sdl/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {

// The bars beside a letterboxed stage: the darkest dark of the pictures.
constexpr Uint8 kBarR = 0x0d, kBarG = 0x0f, kBarB = 0x14;
// The window's icon is drawn at this many pixels a side.
constexpr int kIconSize = 128;

// Gives the pages of freed heap memory back to the system. glibc's malloc keeps them, resident,
// wherever the heap has live blocks above them: once the first picture is up, that is most of
// what loading the content used on the way (a walk through the house peaks 2.5 MiB lower for
// it). At later changes of screen it would give back a few hundred KiB that the next room
// takes again at once, for a millisecond of the frame thread each time.
void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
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
    // Closing the window is a request to the game (see the header), not SDL's quit notice.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
    releaseDirect();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);  // its surface goes with it
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    texture_ = nullptr, renderer_ = nullptr, window_ = nullptr, surface_ = nullptr, surfacePixels_ = nullptr;
    texW_ = texH_ = outW_ = outH_ = 0;
    view_ = {};
    pressedOnStage_ = false;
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
    StageView v = fitStage(s->w, s->h, stageW_, stageH_, fit_);
    if (s != surface_ || s->pixels != surfacePixels_ || s->w != outW_ || s->h != outH_ || !(v == view_)) {
        releaseDirect();
        surface_ = s;
        surfacePixels_ = s->pixels;
        fitOutput(s->w, s->h);
        surfaceFresh_ = true;
        drawn_ = false;
        makeDirect();
    }
    return true;
}

void SdlWindow::makeDirect() {
    // Where the surface's pixels are laid out as cairo's, cairo draws into them in place; its
    // own picture is then not needed (and let go).
    if (!inPlaceAllowed_ || !surface_ || !surface_->pixels || !sameAsCairo(surface_->format->format) ||
        surface_->format->BytesPerPixel != 4 || texW_ <= 0 || texH_ <= 0 || surface_->pitch % 4 != 0 ||
        surface_->pitch < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, texW_))
        return;
    auto* at = static_cast<unsigned char*>(surface_->pixels) + size_t(view_.y) * surface_->pitch + size_t(view_.x) * 4;
    cairo_surface_t* s = cairo_image_surface_create_for_data(at, CAIRO_FORMAT_ARGB32, texW_, texH_, surface_->pitch);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        trace("window", "cairo cannot draw into the window's surface (",
              cairo_status_to_string(cairo_surface_status(s)), "); drawing into a picture of its own");
        cairo_surface_destroy(s);
        return;
    }
    direct_ = s;
    cairo_.setOutputSize(1, 1);
}

void SdlWindow::setDrawInPlace(bool allowed) {
    if (allowed == inPlaceAllowed_) return;
    inPlaceAllowed_ = allowed;
    releaseDirect();
    surface_ = nullptr;  // taken up again, as new, by the next drawing
}

void SdlWindow::releaseDirect() {
    if (direct_) cairo_surface_destroy(direct_);
    direct_ = nullptr;
}

void SdlWindow::fitOutput(int outW, int outH) {
    outW_ = outW, outH_ = outH;
    view_ = fitStage(outW, outH, stageW_, stageH_, fit_);
    texW_ = view_.w, texH_ = view_.h;
}

void SdlWindow::setFit(StageFit fit) {
    if (fit == fit_) return;
    fit_ = fit;
    resized_ = true;  // the next pump draws the picture again at its new place
}

bool SdlWindow::ensureTexture() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    w = std::max(w, 1), h = std::max(h, 1);
    StageView v = fitStage(w, h, stageW_, stageH_, fit_);
    if (texture_ && w == outW_ && h == outH_ && v == view_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    fitOutput(w, h);
    // Updated in parts from cairo's picture, never locked: no copy of its pixels beside SDL's.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texW_, texH_);
    if (!texture_) {
        trace("window", "cannot make a ", texW_, "x", texH_, " picture: ", SDL_GetError());
        texW_ = texH_ = outW_ = outH_ = 0;
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    drawn_ = false;
    textureFresh_ = true;
    return true;
}

void SdlWindow::render(Stage& stage) {
    stageW_ = stage.stageWidth(), stageH_ = stage.stageHeight();
    if (!window_ || !ensureTarget()) return;
    lastStage_ = stage.weak_from_this();
    const bool shownBefore = shownSomething_;
    renderAndPresent(stage);
    // The first picture is up: what start-up freed on the way goes back to the system.
    if (!shownBefore && shownSomething_) returnFreedMemory();
}

void SdlWindow::renderAndPresent(Stage& stage) {
    if (presentation_ == Presentation::Software) {
        bool whole = surfaceFresh_;
        if (whole) fillBars();  // a fresh surface gets its bars first
        if (direct_) {
            // Cairo draws straight into the window's surface, at the stage's place in it.
            if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
            // The surface keeps the last picture, unless it is new: only what changed is drawn.
            cairo_.renderTo(direct_, stage, !whole);
            if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
            noteShown(direct_);
        } else {
            // Another layout of pixels: cairo draws into a picture of its own, converted by SDL.
            cairo_.setOutputSize(texW_, texH_);
            cairo_.render(stage);
            noteShown(cairo_.surface());
        }
        surfaceFresh_ = false;
        drawn_ = true;
        presentSoftware(whole);
        return;
    }
    renderIntoTexture(stage);
}

void SdlWindow::renderIntoTexture(Stage& stage) {
    // Cairo keeps the picture in a surface of its own and draws again only what changed; only
    // that part goes up into the texture (which keeps the rest), and a frame that changed
    // nothing uploads and presents nothing. A new texture takes the whole picture.
    cairo_.setOutputSize(texW_, texH_);
    cairo_.render(stage);
    cairo_surface_t* pic = cairo_.surface();
    noteShown(pic);
    const bool whole = textureFresh_;
    const Rect changed = whole ? Rect{0, 0, double(texW_), double(texH_)} : cairo_.changedArea();
    PixelRect part{int(changed.x), int(changed.y), int(changed.width), int(changed.height)};
    rects_.clear();
    pushedPixels_ = 0;
    drawn_ = true;
    if (part.w <= 0 || part.h <= 0) return;
    const int stride = cairo_image_surface_get_stride(pic);
    const unsigned char* from = cairo_image_surface_get_data(pic) + size_t(part.y) * stride + size_t(part.x) * 4;
    SDL_Rect at{part.x, part.y, part.w, part.h};
    if (SDL_UpdateTexture(texture_, &at, from, stride) != 0) {
        trace("window", "cannot update the picture: ", SDL_GetError());
        textureFresh_ = true;  // the next drawing sends the whole picture
        return;
    }
    textureFresh_ = false;
    rects_.assign(1, PixelRect{view_.x + part.x, view_.y + part.y, part.w, part.h});
    pushedPixels_ = long(part.w) * part.h;
    present();
}

cairo_surface_t* SdlWindow::shownPicture() const {
    if (!drawn_ || texW_ <= 0 || texH_ <= 0) return nullptr;
    // Through SDL's renderer, cairo's own picture is what went up into the texture.
    return direct_ ? direct_ : cairo_.surface();
}

void SdlWindow::textureLost(bool whole) {
    // The texture keeps the picture between uploads of its changed parts: once its pixels are
    // gone (or, with the device, the texture itself), the whole picture goes up again at once.
    if (presentation_ != Presentation::Hardware) return;
    if (whole && texture_) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    textureFresh_ = true;
    resized_ = true;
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
    // What the drawing changed, in the stage's place in the window.
    const Rect changed = whole ? Rect{0, 0, double(texW_), double(texH_)} : cairo_.changedArea();
    PixelRect part{view_.x + int(changed.x), view_.y + int(changed.y), int(changed.width), int(changed.height)};
    if (!direct_ && part.w > 0 && part.h > 0) {
        cairo_surface_t* pic = cairo_.surface();
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(pic), texW_, texH_, 32,
                                                               cairo_image_surface_get_stride(pic),
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (from) {
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_Rect src{int(changed.x), int(changed.y), part.w, part.h};
            SDL_Rect at{part.x, part.y, part.w, part.h};
            SDL_BlitSurface(from, &src, surface_, &at);
            SDL_FreeSurface(from);
        }
    }
    // What the drawing changed is pushed, or the whole surface when its bars are new too.
    if (whole) rects_.assign(1, PixelRect{0, 0, outW_, outH_});
    else if (part.w > 0 && part.h > 0) rects_.assign(1, part);
    else rects_.clear();
    pushedPixels_ = 0;
    for (const PixelRect& r : rects_) pushedPixels_ += long(r.w) * r.h;
    static_assert(sizeof(PixelRect) == sizeof(SDL_Rect), "the rectangles are handed to SDL as they are");
    SDL_UpdateWindowSurfaceRects(window_, reinterpret_cast<const SDL_Rect*>(rects_.data()), int(rects_.size()));
}

void SdlWindow::fillBars() {
    if (!surface_) return;
    Uint32 bar = SDL_MapRGB(surface_->format, kBarR, kBarG, kBarB);
    const StageView& v = view_;
    SDL_Rect bars[4] = {{0, 0, outW_, v.y},
                        {0, v.y + v.h, outW_, outH_ - v.y - v.h},
                        {0, v.y, v.x, v.h},
                        {v.x + v.w, v.y, outW_ - v.x - v.w, v.h}};
    for (const SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface_, &r, bar);
}

void SdlWindow::present() {
    if (presentation_ == Presentation::Software) {
        // The window was exposed: its whole surface is shown again, as it stands.
        if (!surface_ || !drawn_) return;
        rects_.assign(1, PixelRect{0, 0, outW_, outH_});
        pushedPixels_ = long(outW_) * outH_;
        SDL_UpdateWindowSurface(window_);
        return;
    }
    if (!renderer_ || !texture_ || !drawn_) return;
    SDL_SetRenderDrawColor(renderer_, kBarR, kBarG, kBarB, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect at{view_.x, view_.y, view_.w, view_.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &at);
    SDL_RenderPresent(renderer_);
}

void SdlWindow::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::optional<WindowIcon> SdlWindow::drawIcon(const std::string& svgPath) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(svgPath.c_str(), &err);
    if (!h) {
        trace("window", "no icon from ", svgPath, ": ", err ? err->message : "unreadable");
        if (err) g_error_free(err);
        return std::nullopt;
    }
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(pic);
    RsvgRectangle box{0, 0, double(kIconSize), double(kIconSize)};
    bool ok = rsvg_handle_render_document(h, cr, &box, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    if (!ok) {
        trace("window", "cannot draw the icon ", svgPath, ": ", err ? err->message : "");
        if (err) g_error_free(err);
        cairo_surface_destroy(pic);
        return std::nullopt;
    }
    cairo_surface_flush(pic);
    // Cairo keeps its colours premultiplied by their opacity; the window system wants them whole.
    WindowIcon icon;
    icon.size = kIconSize;
    icon.argb.resize(size_t(kIconSize) * kIconSize);
    const unsigned char* data = cairo_image_surface_get_data(pic);
    const int stride = cairo_image_surface_get_stride(pic);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            uint32_t c = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
            uint32_t a = c >> 24;
            auto un = [a](uint32_t v) { return a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0; };
            icon.argb[size_t(y) * kIconSize + x] =
                (a << 24) | (un((c >> 16) & 255) << 16) | (un((c >> 8) & 255) << 8) | un(c & 255);
        }
    cairo_surface_destroy(pic);
    return icon;
}

bool SdlWindow::setIcon(const WindowIcon& icon) {
    if (!window_ || icon.size <= 0 || icon.argb.size() != size_t(icon.size) * icon.size) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.argb.data()), icon.size, icon.size,
                                                        32, icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_SetWindowIcon(window_, s);  // SDL keeps a copy
    SDL_FreeSurface(s);
    return true;
}

bool SdlWindow::fullscreen() const { return window_ && full_; }

// The game sizes the window to the screen itself, without a frame, rather than asking the
// window manager: without one (a bare X server) SDL's full screen takes the screen's size for
// the window while the window keeps its own, and the stage laid out for the screen is cropped.
// Leaving puts back the window's frame, size and place, and the layout with them.
void SdlWindow::setFullscreen(bool on) {
    if (!window_ || on == full_) return;
    if (on) {
        SDL_Rect screen{};
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0) {
            trace("window", "cannot go to the full screen: ", SDL_GetError());
            return;
        }
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    full_ = on;
    resized_ = true;  // the picture is made again at the new size
}

bool SdlWindow::saveScreenshot(Stage& stage, const std::string& path) {
    // A picture of its own, let go once written: the window keeps no second picture for it.
    cairo_surface_t* pic =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texW_ > 0 ? texW_ : 1200, texH_ > 0 ? texH_ : 800);
    cairo_.renderTo(pic, stage);
    bool ok = writePng(pic, path);
    cairo_surface_destroy(pic);
    return ok;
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
