#pragma once
// A record of a playthrough for measuring it (the window bench): one line per frame, per tap
// and, while nothing runs, every quarter second, with the wall clock and the processor time of
// the whole process, the screen shown and whether a change of screen is under way.
//
//   R interval                              first: the frame interval
//   F wall cpu base scene changing movie   a frame began; base is where its gap counts from:
//                                           the last frame when that one needed it, the tap it
//                                           answers, the frame time of the timer it waited for;
//                                           -1 when another thread woke the screen
//   T wall cpu                              the hand pressed
//   L wall cpu scene changing movie         the hand looked at a screen that ran no frame
//
// Times in milliseconds. The record costs the frames it measures nothing they would notice.
#include <chrono>
#include <ostream>

#include "engine/display/Stage.h"

namespace play {

class FrameLog {
public:
    FrameLog(std::ostream& out, eng::Stage& stage);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // The hand looks at the screen between frames (its loop asks whether to go on).
    void looked();
    // The hand pressed at wallMs.
    void pressed();

private:
    void frameBegan();
    void screenFields();

    std::ostream& out_;
    eng::Stage& stage_;
    int source_ = -1;
    double lastFrame_ = -1, lastLine_ = -1, tap_ = -1;
    eng::Stage::FrameNeed need_;
    double needAtWall_ = 0;
};

}  // namespace play
