#pragma once
// Drives a stage without a window: a virtual clock that moves one frame time per frame,
// scripted pointer, key and activation input, and queries of what is on the stage.
// Tests, tools and the command-line script runner all play the game through it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display/Stage.h"
#include "engine/time/Runtime.h"

namespace eng {

class HeadlessDriver {
public:
    explicit HeadlessDriver(double stageWidth = 600, double stageHeight = 400, uint32_t seed = 1);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Runtime& runtime() { return runtime_; }
    VirtualClock& clock() { return *clock_; }
    double nowMs() const { return clock_->nowMs(); }

    // One frame: the clock moves by one frame time, then the frame runs and is drawn when
    // something visible changed.
    void frame();
    void advanceFrames(int n);
    // Runs frames until at least ms milliseconds have passed.
    void advanceMs(double ms);
    // The same time as advanceMs, as the window's loop spends it: the clock moves one frame
    // time per frame as ever, but a frame the stage does not need (Stage::frameNeed: it rests,
    // or waits for a timer not yet due) is left out. Answers the frames that ran. The game must
    // end up as after advanceMs.
    int advanceMsSkippingRest(double ms);
    // Runs until nothing moves: no clip plays, no tween or enter-frame listener is active, no
    // timer runs and no notice waits (at most maxFrames). Answers whether it came to rest.
    bool runUntilIdle(int maxFrames = 24 * 120);
    bool idle() const;

    // Pointer input at stage points; each is delivered at the next frame, which these run.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    void tap(double x, double y);
    // The pointer moves to (x, y) and the wheel turns there by steps notches.
    void wheel(double x, double y, double steps);
    // Taps an object given by its path of instance names ("bg/hook"), at a point of it that a
    // pointer actually reaches. A path is looked up from the stage, else as the end of a path
    // anywhere in the tree. Answers false (and traces) when there is no such object or no point
    // of it can be reached.
    bool tapPath(std::string_view path);
    DisplayObject* findPath(std::string_view path) const;
    // A stage point where a tap reaches the object (or one of its descendants).
    bool reachablePoint(DisplayObject* o, Point& out);

    void key(Key k, std::function<void(bool prevented)> onDefault = {});
    // A held key let go (Key::Tab), then one frame.
    void keyUp(Key k);
    void setActive(bool active);

    // A readable dump of the tree: one line per object with kind, name, position, visibility
    // and, for clips, the frame and label.
    std::string describe(const DisplayObject* from = nullptr, int maxDepth = 64) const;

private:
    std::shared_ptr<VirtualClock> clock_;
    Runtime runtime_;
    RuntimeScope scope_;
    std::shared_ptr<Stage> stage_;
};

}  // namespace eng
