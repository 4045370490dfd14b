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
//   4. drawing: only when something visible changed since the last drawing.
#include <deque>
#include <functional>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/time/Runtime.h"

namespace eng {

class Stage;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Stage& stage) = 0;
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
    // onDefault runs after dispatch with whether a listener suppressed the key's default action.
    void postKey(Key key, std::function<void(bool prevented)> onDefault = {});
    void postActivation(bool active);
    void post(std::function<void()> work);
    bool hasPendingNotices() const { return !notices_.empty(); }

    // Work polled at the start of every frame, such as the network. Answers an id for removal.
    int addFrameSource(std::function<void()> poll);
    void removeFrameSource(int id);

    // Runs one frame (see above).
    void frame();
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

    Point pointerPosition() const { return pointer_; }
    bool pointerIsDown() const { return pointerDown_; }
    DisplayObject* hoverTarget() const { return hover_.lock().get(); }
    // The object that a pointer at this stage point would reach (the stage when nothing else).
    DisplayObject* targetAt(Point p);

private:
    struct Notice {
        std::function<void()> run;
    };
    void handlePointer(PointerAction action, double x, double y);
    void updateHover(DisplayObjectPtr target);
    DisplayObjectPtr targetPtrAt(Point p);
    void sendPointer(const DisplayObjectPtr& target, const char* type);

    double width_, height_;
    double fps_ = 24;
    std::deque<Notice> notices_;
    std::vector<std::pair<int, std::function<void()>>> sources_;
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
