#pragma once
// The stage: the root of the display tree and the frame loop.
//
// One frame, the same on every backend (Stage::frame):
//   1. notices: queued pointer, key and activation notices and posted work, in arrival order;
//      then the frame sources (network polling); then every timer that is due.
//   2. clips: every playing clip on the stage advances one frame, in display order, parents
//      before children, and runs the actions of the frame it enters. Clips added during this
//      walk wait for the next frame; clips removed during it are not advanced.
//   3. enter-frame: "enterFrame" listeners of objects on the stage, in the order they started
//      listening; then one step of every tween.
//   4. drawing: after frame() returns, the frame loop calls drawIfChanged(), which draws
//      through the renderer only when something visible changed since the last drawing.
//
// The clips to advance come from a registry of the playing clips on the stage, kept in display
// order; the tree is walked to put it in order again only after a clip started playing or the
// order of a subtree holding one changed, never in a frame where nothing of that happened.
//
// Rest: a frame in which nothing waits in step 1, no clip plays, nothing listens for enter-frame,
// no tween runs and nothing is left to draw changes nothing at all, so a frame loop may leave
// such frames out. frameNeed() says, after a frame (or after input was posted), when the next
// frame is needed: every frame, at the time the next timer is due, or not until a notice
// arrives. Time is the runtime's clock, never a count of frames, so the game is the same
// whether the frames of a rest ran or not. Headless runs drive every frame themselves.
#include <functional>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/time/Runtime.h"

namespace eng {

class Stage;

class MovieClip;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Stage& stage) = 0;
    // A tree that will be shown soon (the next scene): the renderer may get its art ready now,
    // so that showing it costs no more than any other frame. It may not be on the stage yet.
    virtual void prepare(const DisplayObject& /*tree*/) {}
    // Whether the last drawing stood in something cheaper for what moved (scaled art drawn
    // with a fast filter) and wants one more drawing once it holds still.
    virtual bool drawAgain() const { return false; }
};

enum class PointerAction { Down, Move, Up };

class Stage : public DisplayObjectContainer {
public:
    explicit Stage(double width = 600, double height = 400);
    ~Stage() override;
    DisplayKind kind() const override { return DisplayKind::Stage; }

    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }

    // Frames per second of the clips; anything above zero (the phone's background mode uses a
    // tiny rate).
    double frameRate() const { return fps_; }
    void setFrameRate(double fps);
    double frameIntervalMs() const { return 1000.0 / fps_; }

    // Notices from the backend, delivered at the start of the next frame.
    void postPointer(PointerAction action, double x, double y);
    // The mouse wheel turned where the pointer is (see WheelEvent).
    void postWheel(double steps);
    // onDefault runs after dispatch with whether a listener suppressed the key's default action.
    void postKey(Key key, std::function<void(bool prevented)> onDefault = {});
    // A held key let go (see Key): a keyUp event.
    void postKeyUp(Key key);
    void postActivation(bool active);
    void post(std::function<void()> work);
    bool hasPendingNotices() const { return !notices_.empty(); }

    // Work polled at the start of every frame, such as the network. needsTicking says whether
    // the source has work for the next poll (a request in flight, a sound that ended); while no
    // source has, the stage may rest. Without it the source counts as always having work.
    // Answers an id for removal.
    int addFrameSource(std::function<void()> poll, std::function<bool()> needsTicking = {});
    void removeFrameSource(int id);
    // Whether some frame source has work for the next poll.
    bool sourcesNeedTicking() const;

    // When the stage next needs a frame (see "Rest" above).
    struct FrameNeed {
        enum class Kind {
            EveryFrame,  // notices wait, a clip plays, enter-frame or a tween steps, a source has
                         // work or something is left to draw
            AtTime,      // nothing until the next timer is due, at atMs on the runtime's clock
            Rest,        // nothing until a notice arrives (input, posted work, a wake)
        };
        Kind kind = Kind::EveryFrame;
        double atMs = 0;
    };
    FrameNeed frameNeed() const;

    // Runs steps 1 to 3 of a frame (see above).
    void frame();
    // Step 4: draws through the renderer when something visible changed since the last
    // drawing. Answers whether it drew.
    bool drawIfChanged();
    // Asks the renderer to get a tree's art ready before it is shown (see Renderer::prepare).
    void prepareToShow(const DisplayObject& tree) {
        if (renderer_) renderer_->prepare(tree);
    }
    // Runs step 1 alone: used by loops whose frame rate is so low that notices cannot wait.
    void processNotices();

    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }
    void markDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Whether the last frame changed anything visible.
    bool lastFrameChanged() const { return lastFrameChanged_; }
    uint64_t framesRun() const { return frames_; }
    uint64_t drawsDone() const { return draws_; }
    // Whether some clip on the stage is playing.
    bool anyClipPlaying() const;
    // How many times the registry of playing clips was put in order by a walk of the tree.
    uint64_t clipOrderWalks() const { return orderWalks_; }

    // Internal, for clips: a clip on this stage started or stopped playing, came or went.
    void clipJoined(MovieClip& clip);
    void clipLeft(MovieClip& clip);
    void clipStopped() { compactClips_ = true; }
    // Internal, for containers: the order of children changed under a container on the stage.
    void orderChanged() {
        if (!clips_.empty()) clipOrderStale_ = true;
    }

    Point pointerPosition() const { return pointer_; }
    bool pointerIsDown() const { return pointerDown_; }
    DisplayObject* hoverTarget() const { return hover_.lock().get(); }
    // The object that a pointer at this stage point would reach (the stage when nothing else).
    DisplayObject* targetAt(Point p);

private:
    // Pointer notices carry their numbers; the others carry their work.
    struct Notice {
        enum Kind { Pointer, Work } kind = Work;
        PointerAction action = PointerAction::Move;
        double x = 0, y = 0;
        std::function<void()> run;
    };
    struct Source {
        int id;
        std::function<void()> poll;
        std::function<bool()> needsTicking;  // empty: always
        bool removed = false;
    };
    void putClipsInOrder();
    void collectClips(DisplayObject& o);
    void handlePointer(PointerAction action, double x, double y);
    void updateHover(DisplayObjectPtr target);
    DisplayObjectPtr targetPtrAt(Point p);
    void sendPointer(const DisplayObjectPtr& target, const char* type);

    double width_, height_;
    double fps_ = 24;
    // Notices wait in notices_; a frame swaps them into serving_ and serves them from there,
    // so the buffers are reused and notices posted meanwhile wait for the next frame.
    std::vector<Notice> notices_, serving_;
    std::vector<std::unique_ptr<Source>> sources_;
    bool pollingSources_ = false;
    // The playing clips on the stage in display order; a clip that leaves turns its entry null.
    std::vector<MovieClip*> clips_;
    bool clipOrderStale_ = false, compactClips_ = false;
    uint64_t orderWalks_ = 0;
    bool drawPending_ = true;
    int nextSource_ = 1;
    Renderer* renderer_ = nullptr;
    bool dirty_ = true;
    bool lastFrameChanged_ = false;
    uint64_t frames_ = 0, draws_ = 0;
    Point pointer_;
    bool pointerDown_ = false;
    std::weak_ptr<DisplayObject> hover_;
    std::weak_ptr<DisplayObject> pressed_;
};

}  // namespace eng
