#pragma once
// Clips with timelines.
//
// A clip has numbered frames from 1, frame labels, and actions per frame (stop, play, and
// sending a named event from the clip). A new clip stands on frame 1 and runs frame 1's
// actions; unless frame 1 stops, it plays. Entering a frame, by playing into it or by a jump,
// runs that frame's actions once; a jump made between frames (from a tap, a timer, a listener)
// is shown as it is, and the clip moves on from there at the next advance.
//
// A clip's children are declared by its timeline and live as long as the clip. Their
// properties are driven by keyframes (tweened or held), including which frame a child clip
// shows; a property that code has set on a child belongs to the code from then on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace eng {

struct FrameAction {
    enum Kind { Stop, Play, Dispatch, Sound };
    Kind kind = Stop;
    std::string event;  // for Dispatch; the sound's name for Sound
};

// The state of a child on a keyframe.
struct ChildState {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    int frame = 0;  // for child clips: the frame to show (0 leaves the child's own timeline alone)
};

struct Keyframe {
    int frame = 1;
    ChildState state;
    bool tween = false;  // interpolate the numbers towards the next keyframe
    std::string easing = "linear";
};

struct ChildDef {
    std::string name;
    std::function<DisplayObjectPtr()> create;
    ChildState initial;           // placement when there is no track
    std::vector<Keyframe> track;  // by frame; before the first keyframe the child is hidden
};

struct Timeline {
    std::string name;
    int totalFrames = 1;
    std::vector<std::pair<std::string, int>> labels;  // in frame order
    std::vector<std::vector<FrameAction>> actions;    // index frame - 1; may be shorter
    std::vector<ChildDef> children;                   // bottom to top

    int frameOfLabel(std::string_view label) const;  // 0 when absent
    const std::vector<FrameAction>* actionsAt(int frame) const;
    void addAction(int frame, FrameAction a);
    void addLabel(std::string label, int frame);
};

class MovieClip : public DisplayObjectContainer {
public:
    MovieClip();  // one empty frame
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);
    ~MovieClip() override;
    DisplayKind kind() const override { return DisplayKind::Clip; }

    int currentFrame() const { return frame_; }
    int totalFrames() const { return timeline_->totalFrames; }
    // The label on the current frame or the nearest before it; empty when none.
    std::string currentLabel() const;
    // The label exactly on the current frame; empty when none.
    std::string currentFrameLabel() const;
    const std::vector<std::pair<std::string, int>>& labels() const { return timeline_->labels; }
    bool hasLabel(std::string_view label) const { return timeline_->frameOfLabel(label) > 0; }
    const Timeline& timeline() const { return *timeline_; }
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void gotoAndPlay(int frame);
    void gotoAndStop(int frame);
    // Unknown labels are traced and leave the clip where it is.
    void gotoAndPlay(std::string_view label);
    void gotoAndStop(std::string_view label);
    void nextFrame();
    void prevFrame();

    // Called by the stage once per frame while the clip is on it. Answers whether it moved.
    bool advance();
    // Called by a parent timeline: show that frame without taking the frame over.
    void timelineShowFrame(int frame);
    // Whether the frame loop has anything to advance: playing, with more than one frame.
    bool wantsAdvance() const { return playing_ && timeline_->totalFrames > 1; }

    void stageChangedInternal() override { updateRegistry(); }

private:
    friend class Stage;
    void setPlaying(bool p) {
        if (playing_ == p) return;
        playing_ = p;
        updateRegistry();
    }
    // Keeps the stage's registry of playing clips true (see Stage).
    void updateRegistry();
    void enter(int frame);
    void applyTracks();
    void noteJump();
    int resolve(std::string_view label) const;

    std::shared_ptr<const Timeline> timeline_;
    std::vector<std::weak_ptr<DisplayObject>> declared_;  // children made from the timeline
    int frame_ = 1;
    bool playing_ = true;
    uint64_t entered_ = 0;     // counts frame entries, so a jump inside an action ends that frame's actions
    uint64_t holdTick_ = 0;    // frame-loop tick in which this clip does not advance
    uint64_t advancedTick_ = 0;
    Stage* registry_ = nullptr;  // the stage whose registry holds this clip
    size_t slot_ = 0;            // where it holds it
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

// Puts an object into a keyframe state as a timeline does (properties code has taken over stay).
void applyChildState(DisplayObject& o, const ChildState& s);

}  // namespace eng
