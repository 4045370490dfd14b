#pragma once
// The game's page: the frame loop on the browser's animation frames, the pointer, the page's
// lifecycle and the Back gesture.
//
// Frame loop: after every frame the stage says when it next needs one (Stage::frameNeed), and
// the pacing shared with the desktop's window (FramePacer) says when to run it: the loop asks for the next animation frame while something moves, sets a timer for the next
// timer of the game while only a timer runs, and asks for nothing at all while the stage rests:
// a page at rest runs no callback until input, a decoded picture, a sound's end or an answer
// from the network wakes it. Frames keep the stage's frame rate whatever the display's.
//
// Pointer: pointer events of the canvas (touch, mouse, pen), mapped through the letterboxed
// stage exactly as the desktop maps its mouse; only the first finger acts, further fingers are
// left alone; a press on the bars goes nowhere. A touch marks the screen as finger-operated.
//
// Lifecycle: the page hidden (another tab, the phone's home screen, the screen off) is the
// application's deactivation, the page shown again its activation; sound stops meanwhile. The
// Back gesture or button comes as the Back key (the page keeps a history entry of its own to
// catch it); its default action, unless the game prevents it, leaves the game.
//
// Content: the page starts the game with the loader's part of the content and fetches the rest
// meanwhile. Until the rest is in (restComplete), presses and the Back key wait, and come in
// their order once it is: nothing the player does can take the game past the loader before the
// files it needs are there.
#include <functional>
#include <memory>
#include <vector>

#include "engine/backends/web/WebRenderer.h"
#include "engine/display/FramePacer.h"
#include "engine/display/Stage.h"
#include "engine/services/Services.h"
#include "engine/time/Runtime.h"

namespace eng {

class WebAudioService;

// The page's clock: the browser's, running `rate` times as fast (1 for play; a machine playing
// the game through the page runs it faster, as the headless driver does).
class PageClock : public Clock {
public:
    explicit PageClock(double rate = 1);
    double nowMs() const override;
    double rate() const { return rate_; }
    // The page's milliseconds at a time of the browser's (performance.now()).
    double at(double browserMs) const { return (browserMs - startMs_) * rate_; }
    // How long a wait of the page's is in the browser's time.
    double browserMs(double pageMs) const { return pageMs / rate_; }

private:
    double rate_;
    double startMs_;
};

class WebPage {
public:
    // The frame loop keeps time on `clock`, the runtime's.
    WebPage(Stage& stage, WebRenderer& renderer, WebAudioService* audio, const PageClock& clock);
    ~WebPage();
    // Starts the loop: the first frame comes at the next animation frame.
    void start();
    void tick(double nowMs);
    void wake();
    // action: 0 down, 1 move, 2 up, 3 cancelled; x, y in canvas pixels.
    void pointer(int action, double x, double y, bool touch);
    void visibility(bool visible);
    void back();
    void resized();
    // Art has been decoded, or a sharper raster made of art drawn from a stand-in so far
    // (`sharper`): the stage draws again if the canvas lacks it.
    void artReady(bool sharper);
    // The rest of the content is in the file system (or will not come): held input goes on.
    void restComplete();
    Stage& stage() { return stage_; }
    StageView view() const { return renderer_.view(); }
    uint64_t callbacks() const { return callbacks_; }
    // Whether what the canvas shows is all there is to show: no art is being decoded for it.
    bool pictureComplete() const { return !drawWanted_ && !renderer_.artPending(); }

private:
    void schedule(double nowMs);
    // Runs the input now, or once the rest of the content is in.
    void whenComplete(std::function<void()> input);

    Stage& stage_;
    WebRenderer& renderer_;
    WebAudioService* audio_;
    const PageClock& clock_;
    FramePacer pacer_;
    bool pressedOnStage_ = false;
    bool visible_ = true;
    bool drawWanted_ = false;  // decoded art waits to be shown
    bool restComplete_ = false;
    std::vector<std::function<void()>> heldInput_;
    uint64_t callbacks_ = 0;
};

// The page's application service: the page's title, leaving to the closing page. The page is
// the game's installed application (a web app, as on a phone): its player type is the
// application's, so the game takes the background mode and the Back key from it.
class WebApplication : public Application {
public:
    void setTitle(const std::string& title) override;
    void quit() override;
};

class WebUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

// The page's stage (null before the page starts), for what looks at the game from outside.
Stage* webPageStage();
// The stage's view in the canvas, in canvas pixels.
StageView webPageView();
// Whether the canvas shows every piece of art of the last drawing.
bool webPageComplete();

// Wakes the page's loop (for the services whose answers arrive between frames).
void wakeWebPage();

}  // namespace eng
