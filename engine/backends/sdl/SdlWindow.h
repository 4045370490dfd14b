#pragma once
// The game's window with SDL2: the stage drawn in software (CairoRenderer) and fitted to the
// window (see StageFit); pointer input is mapped back through the exact inverse of that fit.
//
// Presenting the picture, chosen when the window opens:
//   - software: the picture goes into the window's own surface, without GL. Where that
//     surface's pixels are laid out as cairo's (the usual case), cairo draws straight into it
//     and there is no other picture; elsewhere cairo draws into a picture of its own that SDL
//     converts. What was drawn (the stage's rectangle; the bars too when the surface is new) is
//     pushed to the display.
//   - hardware: the picture goes into a texture shown by SDL's accelerated renderer. Cairo
//     draws into a picture of its own, and only the part that changed goes up into the texture;
//     a frame that changed nothing presents nothing.
//   - automatic: hardware where the machine has a GPU render device, else software. Where the
//     window system gives no surface of its own, software falls back on SDL's renderer.
//
// Input: the mouse's left button and the first finger on a touch screen are the pointer;
// presses on the bars around a letterboxed stage go nowhere. Escape and the Android Back key
// are Key::Back, whose default action (unless a listener prevents it) ends the loop; Home is
// Key::Home; Tab is held (Key::Tab comes down and up). F11 and Alt+Enter switch between the
// window and the full screen. Losing or gaining the window's focus, minimising and restoring
// it, and the phone's background and foreground notices, are deactivation and activation.
//
// Closing the window (its close button, or the window manager asking) does not end the loop by
// itself: it sends "closing" to the stage, whose default action (unless a listener prevents it)
// ends the loop. A game that asks the player first prevents it and quits later through the
// application service. SDL's own quit notice (a signal, the session ending) still ends the
// loop at once.
//
// The frame loop asks the stage after every frame when it needs the next one (Stage::frameNeed)
// and sleeps in SDL_WaitEvent until then: until the next frame is due while something moves,
// until the next timer is due while only a timer runs, and while the stage rests, until an event
// comes: input, the window's own events, or a wake from another thread (wakeFrameLoop pushes an
// SDL event of the loop's own; the sound service does when a sound ends). A room at rest thus
// runs no frames at all and costs no processor time. Input that ends a rest runs its frame at
// once (frames never come closer than one frame interval, so a moving mouse costs no more than
// a moving picture). The stage draws only when something visible changed, and the window
// redraws on its own only when it was resized (a newly exposed window is presented again).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "engine/backends/cairo/CairoRenderer.h"
#include "engine/display/FramePacer.h"
#include "engine/display/Stage.h"
#include "engine/display/StageFit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;

namespace eng {

// A window icon: size x size pixels, 0xAARRGGBB, not premultiplied.
struct WindowIcon {
    int size = 0;
    std::vector<uint32_t> argb;
};

enum class Presentation { Automatic, Software, Hardware };

// A rectangle of the window's output, in pixels (laid out as SDL_Rect).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// "auto", "software" or "hardware"; false for anything else.
bool parsePresentation(const std::string& name, Presentation& out);

class SdlWindow : public Renderer {
public:
    SdlWindow();
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens a resizable window. Answers false, with a trace saying why, when there is no
    // display or the window cannot be made.
    bool open(const std::string& title, int width = 1200, int height = 800,
              Presentation presentation = Presentation::Automatic, bool vsync = false);
    // How the picture is presented now (never Automatic once open).
    Presentation presentation() const { return presentation_; }
    StageFit fit() const { return fit_; }
    void setFit(StageFit fit);
    // The window's title bar (and task bar entry).
    void setTitle(const std::string& title);
    // The window's icon in two steps: drawing it from an SVG file (any thread, before or after
    // the window opens; empty, with a trace, when the file cannot be drawn), then giving it to
    // the window.
    static std::optional<WindowIcon> drawIcon(const std::string& svgPath);
    bool setIcon(const WindowIcon& icon);
    // Full screen (the window sized to the screen, without its frame) or back to the window
    // as it was.
    bool fullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    bool isOpen() const { return window_ != nullptr; }
    void close();

    // Draws the stage and presents it (the frame loop calls it when something visible changed).
    void render(Stage& stage) override;
    // Gets a tree's art ready before it is shown.
    void prepare(const DisplayObject& tree) override { cairo_.prepare(tree); }
    void prefetch(const std::vector<const DisplayObject*>& likelyNext) override { cairo_.prefetch(likelyNext); }
    bool drawAgain() const override { return cairo_.drawAgain(); }
    // Whether a picture with something other than the background colour has been presented.
    bool shownSomething() const { return shownSomething_; }
    // Whether cairo draws straight into the window's surface (software).
    bool drawsInPlace() const { return direct_ != nullptr; }
    // The stage's picture as it was last presented, texW x texH pixels of cairo's kind: the
    // stage's rectangle of the window's surface, or the picture SDL converted from (software)
    // or uploaded into the texture from (hardware); null before the first drawing.
    cairo_surface_t* shownPicture() const;
    // Allows drawing in place where the surface permits it (the default), or always draws into
    // a picture of cairo's own that SDL converts, as on surfaces of another pixel layout.
    void setDrawInPlace(bool allowed);
    // SDL's window, for tools and tests that look at what it shows; null when closed.
    SDL_Window* sdlWindow() const { return window_; }
    // Pixels and rectangles pushed to the display by the last presentation (software), or
    // uploaded into the texture (hardware), in the window's output.
    long lastPushedPixels() const { return pushedPixels_; }
    const std::vector<PixelRect>& lastPushedRects() const { return rects_; }

    // The frame loop: input, then a frame whenever the stage needs one (see above), until the
    // window is closed, Back's default action or quit() ends it, or keepGoing answers false.
    // Frames keep their pace from one run to the next: a run that starts within a frame
    // interval of the last frame waits for its due time.
    // keepGoing is asked before every frame and at every wake; while the stage rests that may
    // be seldom, so a caller whose answer changes with the time alone (a deadline, a rest to
    // wait out) gives askEveryMs, and is asked at least that often. When the frame rate is so
    // low that a frame is far away (the phone's background mode), notices are handled as they
    // come, and timers and frame sources with work within a few tens of milliseconds.
    void run(Stage& stage, std::function<bool()> keepGoing = {}, double askEveryMs = 0);
    // Handles the events waiting now, posting them to the stage (for loops of one's own).
    void pumpEvents(Stage& stage);
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // The stage point under a window point (in the window's coordinates, as SDL reports
    // mouse positions); nothing when the point lies on the bars around the stage.
    std::optional<Point> toStage(const Stage& stage, double windowX, double windowY) const;
    // The window position (in window coordinates) that shows a stage point: toStage's inverse.
    Point toWindow(const Stage& stage, Point stagePoint) const;
    // The stage's picture in pixels, and where it stands in the window's output.
    int drawableWidth() const { return texW_; }
    int drawableHeight() const { return texH_; }
    StageView view() const { return view_; }

    // Draws the stage again at the window's size and writes it as PNG.
    bool saveScreenshot(Stage& stage, const std::string& path);
    CairoRenderer& cairo() { return cairo_; }

    // Opens an http or https address in the browser; anything else is refused with a trace.
    static bool openUrl(const std::string& url);

private:
    void handle(const SDL_Event& ev, Stage& stage);
    // Whether the event is the loop's wake from another thread (taken: the next is a new one).
    static bool takeWake(const SDL_Event& ev);
    void flushMove(Stage& stage);
    void pointer(Stage& stage, PointerAction a, double x, double y);
    void setActive(Stage& stage, bool active);
    void mouseButton(Stage& stage, bool down, double wx, double wy);
    void fitOutput(int outW, int outH);
    void fillBars();
    bool ensureTarget();
    bool ensureTexture();
    void renderAndPresent(Stage& stage);
    void renderIntoTexture(Stage& stage);
    // The renderer lost the texture's pixels (or, whole, the texture too).
    void textureLost(bool whole);
    void present();
    void presentSoftware(bool whole);
    void makeDirect();
    void releaseDirect();
    void noteShown(cairo_surface_t* picture);

    Presentation presentation_ = Presentation::Software;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own surface (software)
    void* surfacePixels_ = nullptr;   // its pixels when it was last looked at
    // Cairo's view of the stage's rectangle in that surface, when its pixels are cairo's kind.
    cairo_surface_t* direct_ = nullptr;
    bool inPlaceAllowed_ = true;
    bool surfaceFresh_ = false;       // its pixels are not yet the picture
    std::vector<PixelRect> rects_;
    long pushedPixels_ = 0;
    bool shownSomething_ = false;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool textureFresh_ = false;       // its pixels are not yet the picture (hardware)
    SDL_Cursor* cursor_ = nullptr;
    int texW_ = 0, texH_ = 0;  // the stage's picture
    int outW_ = 0, outH_ = 0;  // the window's output, bars included
    StageView view_;
    StageFit fit_ = platformStageFit();
    double stageW_ = 600, stageH_ = 400;  // the shape of the stage drawn last
    bool pressedOnStage_ = false;  // the mouse button went down on the stage, not on a bar
    bool videoInit_ = false;
    bool quit_ = false;
    bool active_ = true;
    bool resized_ = false;
    bool drawn_ = false;
    std::optional<Point> pendingMove_;
    long long finger_ = -1;  // the touch that acts as the pointer, -1 when none
    std::weak_ptr<DisplayObject> lastStage_;  // the stage drawn last, to let go of it on close
    CairoRenderer cairo_{1, 1};
    FramePacer pacer_;  // the frame loop's pacing, across runs of the loop
    bool full_ = false;   // sized to the screen (see setFullscreen)
    PixelRect windowed_;  // the window's place and size before
};

}  // namespace eng
