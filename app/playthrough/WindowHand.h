#pragma once
// The player's hand in the window: the window's own mouse events, pushed into SDL's queue at
// the point of the window that shows the stage point, and the window's own frame loop, at the
// game's pace on the wall clock.
#include "app/playthrough/FrameLog.h"
#include "app/playthrough/Playthrough.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/services/Services.h"

namespace play {

class WindowHand : public Hand {
public:
    WindowHand(eng::SdlWindow& window, eng::Stage& stage, eng::Application& app)
        : window_(window), stage_(stage), app_(app) {}
    eng::Stage& stage() override { return stage_; }
    bool settle() override;
    void frames(int n) override;
    bool reachable(eng::DisplayObject* o, eng::Point& at) override { return reachablePoint(stage_, o, at); }
    void tap(eng::Point p) override;
    void move(eng::Point to) override;
    void drag(eng::Point from, eng::Point to) override;
    // What the window shows: the picture the game presented last, read where it lies.
    bool look(std::vector<uint32_t>& picture) override;
    // Tells a record of the frames (for measuring) when the hand looks and presses.
    void setLog(FrameLog* log) { log_ = log; }

private:
    // Asked by each of the hand's runs of the loop before every frame and at every wake.
    bool look() {
        if (log_) log_->looked();
        return !app_.quitRequested();
    }
    void push(uint32_t type, eng::Point stagePoint);
    // Runs the window's loop until the pushed events have reached the stage and one frame has
    // taken them in.
    void deliver();

    eng::SdlWindow& window_;
    eng::Stage& stage_;
    eng::Application& app_;
    FrameLog* log_ = nullptr;
};

}  // namespace play
