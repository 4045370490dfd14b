#pragma once
// The game's window with SDL2: the stage drawn in software (CairoRenderer) straight into a
// streaming texture the size of the window's drawable and presented with SDL's renderer; the
// stage is stretched to the window exactly, and pointer input is mapped back through the exact
// inverse of that stretch.
//
// Input: the mouse's left button and the first finger on a touch screen are the pointer;
// Escape and the Android Back key are Key::Back, whose default action (unless a listener
// prevents it) ends the loop; Home is Key::Home. Losing or gaining the window's focus, and
// the phone's background and foreground notices, are deactivation and activation.
//
// The loop sleeps in SDL_WaitEventTimeout until the next frame is due, so a game at rest
// uses no processor time; the stage draws only when something visible changed, and the window
// redraws on its own only when it was resized (a newly exposed window is presented again).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backends/cairo/CairoRenderer.h"
#include "engine/display/Stage.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace eng {

class SdlWindow : public Renderer {
public:
    SdlWindow();
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens a resizable window. Answers false, with a trace saying why, when there is no
    // display or the window cannot be made.
    bool open(const std::string& title, int width = 1200, int height = 800, bool vsync = false);
    bool isOpen() const { return window_ != nullptr; }
    void close();

    // Draws the stage and presents it (the stage calls it when something visible changed).
    void render(Stage& stage) override;

    // The frame loop: input, then a frame whenever one is due, until the window is closed,
    // Back's default action or quit() ends it, or keepGoing answers false. When the frame
    // rate is so low that a frame is far away, notices (input, timers, the network) are still
    // handled within a few tens of milliseconds.
    void run(Stage& stage, std::function<bool()> keepGoing = {});
    // Handles the events waiting now, posting them to the stage (for loops of one's own).
    void pumpEvents(Stage& stage);
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // The stage point under a window point (in the window's coordinates, as SDL reports
    // mouse positions).
    Point toStage(const Stage& stage, double windowX, double windowY) const;
    int drawableWidth() const { return texW_; }
    int drawableHeight() const { return texH_; }

    // Draws the stage again at the window's size and writes it as PNG.
    bool saveScreenshot(Stage& stage, const std::string& path);
    CairoRenderer& cairo() { return cairo_; }

    // Opens an http or https address in the browser; anything else is refused with a trace.
    static bool openUrl(const std::string& url);

private:
    void handle(const SDL_Event& ev, Stage& stage);
    void flushMove(Stage& stage);
    void pointer(Stage& stage, PointerAction a, double x, double y);
    void setActive(Stage& stage, bool active);
    bool ensureTexture();
    void present();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool videoInit_ = false;
    bool quit_ = false;
    bool active_ = true;
    bool resized_ = false;
    bool drawn_ = false;
    std::optional<Point> pendingMove_;
    long long finger_ = -1;  // the touch that acts as the pointer, -1 when none
    std::weak_ptr<DisplayObject> lastStage_;  // the stage drawn last, to let go of it on close
    CairoRenderer cairo_{1, 1};
};

}  // namespace eng
