/*
 * Plays timelines: each clip shares a constant Timeline and keeps its own frame, play state and
 * children. Jumps and advances both go through enter(), which places the children from their
 * tracks and then runs the frame's actions. Jumps call noteJump() first, which marks the tick in
 * which advance() must stand still, so that the frame jumped to gets shown. Changes of play state
 * or stage go through updateRegistry(), which keeps the stage's list of playing clips in step.
 * Code that steers a clip takes over its frame property, and from then on a parent timeline no
 * longer chooses its frame.
 */
#include "engine/display/MovieClip.h"

#include "engine/display/Stage.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"

namespace eng {

// The first match wins when a label occurs twice. Frames count from 1, so 0 is free to mean
// absent.
int Timeline::frameOfLabel(std::string_view label) const {
    for (auto& [name, f] : labels)
        if (name == label) return f;
    return 0;
}

const std::vector<FrameAction>* Timeline::actionsAt(int frame) const {
    if (frame < 1 || frame > int(actions.size())) return nullptr;
    return &actions[frame - 1];
}

void Timeline::addAction(int frame, FrameAction a) {
    if (frame < 1) return;
    if (int(actions.size()) < frame) actions.resize(frame);
    actions[frame - 1].push_back(std::move(a));
}

void Timeline::addLabel(std::string label, int frame) {
    // The scan passes equal frames, so labels on one frame keep the order they were added in;
    // currentFrameLabel() then gives the first of them and currentLabel() the last.
    auto it = labels.begin();
    while (it != labels.end() && it->second <= frame) ++it;
    labels.insert(it, {std::move(label), frame});
}

void applyChildState(DisplayObject& o, const ChildState& s) {
    o.timelineSet(kPropX, s.x);
    o.timelineSet(kPropY, s.y);
    o.timelineSet(kPropScaleX, s.scaleX);
    o.timelineSet(kPropScaleY, s.scaleY);
    o.timelineSet(kPropRotation, s.rotation);
    o.timelineSet(kPropAlpha, s.alpha);
    o.timelineSet(kPropVisible, s.visible);
    if (s.frame > 0)
        if (auto mc = dynamic_cast<MovieClip*>(&o)) mc->timelineShowFrame(s.frame);
}

namespace {
std::shared_ptr<const Timeline> emptyTimeline() {
    // One instance serves all clips made without a timeline, which is possible because it is
    // constant.
    static auto t = std::make_shared<const Timeline>();
    return t;
}
}  // namespace

MovieClip::MovieClip() : MovieClip(emptyTimeline()) {}

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline) : timeline_(std::move(timeline)) {
    if (!timeline_) timeline_ = emptyTimeline();
    for (auto& def : timeline_->children) {
        DisplayObjectPtr child = def.create ? def.create() : std::make_shared<Sprite>();
        // A child is made even when the factory yields none, because applyTracks() pairs declared_
        // with the timeline's children by index.
        if (!child) child = std::make_shared<Sprite>();
        child->setName(def.name);
        // This may be the state of a later keyframe: a child whose track begins at frame 5 starts
        // with it, and enter(1) below then hides the child until frame 5.
        applyChildState(*child, def.track.empty() ? def.initial : def.track.front().state);
        declared_.push_back(child);
        addChild(child);
    }
    noteJump();  // a new clip shows frame 1 before it moves on
    enter(1);
}

MovieClip::~MovieClip() {
    // The stage holds plain pointers to clips, so an entry left behind would dangle.
    if (registry_) registry_->clipLeft(*this);
}

void MovieClip::updateRegistry() {
    Stage* s = stage();
    // Leaving clears registry_, which lets the clip join its new stage below in the same call.
    if (registry_ && registry_ != s) registry_->clipLeft(*this);
    if (!s) return;
    if (wantsAdvance()) {
        if (!registry_) s->clipJoined(*this);
    } else if (registry_) {
        s->clipStopped();  // its entry goes at the next frame, unless it plays again first
    }
}

std::string MovieClip::currentLabel() const {
    std::string best;
    for (auto& [name, f] : timeline_->labels)
        if (f <= frame_) best = name;
    return best;
}

std::string MovieClip::currentFrameLabel() const {
    for (auto& [name, f] : timeline_->labels)
        if (f == frame_) return name;
    return {};
}

void MovieClip::play() {
    takeOver(kPropFrame);
    setPlaying(true);
}

void MovieClip::stop() {
    takeOver(kPropFrame);
    setPlaying(false);
}

int MovieClip::resolve(std::string_view label) const {
    int f = timeline_->frameOfLabel(label);
    if (f == 0) trace("clip", timeline_->name, ": no label \"", label, "\"");
    return f;
}

void MovieClip::gotoAndPlay(int frame) {
    takeOver(kPropFrame);
    // Set before entering, so that the frame's own actions have the last word: gotoAndPlay(7)
    // rests on 7 if frame 7 holds a stop.
    setPlaying(true);
    noteJump();
    enter(frame);
}

void MovieClip::gotoAndStop(int frame) {
    takeOver(kPropFrame);
    setPlaying(false);
    noteJump();
    enter(frame);
}

void MovieClip::gotoAndPlay(std::string_view label) {
    if (int f = resolve(label)) gotoAndPlay(f);
}

void MovieClip::gotoAndStop(std::string_view label) {
    if (int f = resolve(label)) gotoAndStop(f);
}

void MovieClip::nextFrame() { gotoAndStop(std::min(frame_ + 1, totalFrames())); }
void MovieClip::prevFrame() { gotoAndStop(std::max(frame_ - 1, 1)); }

void MovieClip::timelineShowFrame(int frame) {
    if (codeOwned() & kPropFrame) return;
    // A parent holding a keyframe calls this on each frame it enters; without this return the
    // child's actions would run again each time.
    if (frame == frame_) return;
    setPlaying(false);
    noteJump();
    enter(frame);
}

void MovieClip::noteJump() {
    // A jump is shown before the clip moves on. Made before this clip's advance of the frame in
    // progress (or between frames), it holds the clip still for that advance.
    Runtime& rt = Runtime::current();
    switch (rt.phase()) {
        case FramePhase::Idle: holdTick_ = rt.tick() + 1; break;
        case FramePhase::Notices: holdTick_ = rt.tick(); break;
        case FramePhase::Advance:
            // A clip that has already advanced in this tick will show the jump anyway, so it needs
            // no hold; one whose turn is still to come would otherwise step past the frame unseen.
            holdTick_ = advancedTick_ == rt.tick() ? 0 : rt.tick();
            break;
        default: holdTick_ = 0; break;
    }
}

bool MovieClip::advance() {
    uint64_t tick = Runtime::current().tick();
    // Recorded even when the clip is held or stopped, because noteJump() asks whether its turn has
    // passed, not whether it moved.
    advancedTick_ = tick;
    if (holdTick_ == tick) return false;
    if (!playing_ || totalFrames() <= 1) return false;
    int next = frame_ + 1 > totalFrames() ? 1 : frame_ + 1;
    enter(next);
    return true;
}

void MovieClip::enter(int frame) {
    // Out-of-range frames go to the nearest end: frame 99 of a 20-frame clip lands on 20.
    frame = std::clamp(frame, 1, totalFrames());
    bool changed = frame != frame_;
    frame_ = frame;
    // Entering the same frame again also counts, so a listener that jumps to the frame the clip is
    // already on still ends this run of actions.
    uint64_t me = ++entered_;
    if (changed) invalidate();
    // Children are placed before the actions run, so listeners find them as this frame shows them.
    applyTracks();
    if (auto acts = timeline_->actionsAt(frame)) {
        auto self = weak_from_this().lock();  // a listener may release the clip
        for (size_t i = 0; i < acts->size(); ++i) {
            const FrameAction& a = (*acts)[i];
            switch (a.kind) {
                // Unlike stop(), this does not take the frame over, so a parent timeline can still
                // drive the clip.
                case FrameAction::Stop: setPlaying(false); break;
                case FrameAction::Play: setPlaying(true); break;
                case FrameAction::Dispatch: {
                    Event e(a.event);
                    dispatchEvent(e);
                    break;
                }
                case FrameAction::Sound: {
                    Event e(events::SOUND_CUE, true, a.event);
                    dispatchEvent(e);
                    break;
                }
            }
            if (entered_ != me) return;  // a listener moved the clip: this frame's actions end here
        }
    }
}

void MovieClip::applyTracks() {
    const auto& defs = timeline_->children;
    for (size_t i = 0; i < defs.size() && i < declared_.size(); ++i) {
        const auto& track = defs[i].track;
        if (track.empty()) continue;
        auto child = declared_[i].lock();
        // A released child is passed over but keeps its slot, so later children still match their
        // tracks.
        if (!child) continue;
        // Last keyframe at or before the current frame.
        int k = -1;
        for (int j = 0; j < int(track.size()); ++j)
            if (track[j].frame <= frame_) k = j;
        if (k < 0) {
            child->timelineSet(kPropVisible, 0);
            continue;
        }
        // Visibility and the child's frame are held from this keyframe until the next; only the
        // numbers below are blended.
        ChildState s = track[k].state;
        if (track[k].tween && k + 1 < int(track.size())) {
            const ChildState& n = track[k + 1].state;
            double span = track[k + 1].frame - track[k].frame;
            // With linear easing and keys at frames 1 and 11, frame 6 gives t = 5 / 10, so an x
            // going from 0 to 40 stands at 20.
            double t = span > 0 ? ease(track[k].easing, (frame_ - track[k].frame) / span) : 1;
            auto lerp = [t](double a, double b) { return a + (b - a) * t; };
            s.x = lerp(s.x, n.x), s.y = lerp(s.y, n.y);
            s.scaleX = lerp(s.scaleX, n.scaleX), s.scaleY = lerp(s.scaleY, n.scaleY);
            // Angles blend as plain numbers, not by the shorter way round: halfway from 350 to 10
            // is 180.
            s.rotation = lerp(s.rotation, n.rotation), s.alpha = lerp(s.alpha, n.alpha);
        }
        applyChildState(*child, s);
    }
}

}  // namespace eng
