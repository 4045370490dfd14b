/*
 * Turns a short declaration of room pairs into consecutive frame ranges, then turns those ranges
 * into timeline actions and background keyframes. roomSegments builds the list that the other
 * functions take; applySegments and a transition must be given the same list, or the labels and
 * stops no longer match the movement. Both transitions rely on the list running in frame order,
 * since they compare a new key with just the one before it.
 */
#include "engine/content/RoomLayout.h"

#include <algorithm>

namespace eng {

RoomLayout RoomLayout::standard(int pairs) {
    RoomLayout s;
    for (int k = 1; k <= pairs; ++k) s.ids.push_back(std::to_string(k));
    return s;
}

std::vector<Segment> roomSegments(const RoomLayout& layout) {
    std::vector<Segment> out;
    int next = 2;  // frame 1 is the rest frame
    auto add = [&](std::string label, int length, bool intro) {
        // Keeps first from passing last: a length below 1 becomes a single frame that is both.
        length = std::max(1, length);
        out.push_back({std::move(label), next, next + length - 1, intro});
        next += length;
    };
    if (layout.plainIntro > 0) add("INTRO", layout.plainIntro, true);
    for (const std::string& id : layout.ids) {
        // The pair keeps its place in ids; a short id that is not in ids adds nothing. With ids
        // {"2"} also short and no plain intro, INTRO2 is 2-3 and OUTRO2 is 4-5.
        bool isShort = std::find(layout.shortIds.begin(), layout.shortIds.end(), id) != layout.shortIds.end();
        int len = isShort ? RoomLayout::kShortSegment : RoomLayout::kPairSegment;
        add("INTRO" + id, len, true);
        add("OUTRO" + id, len, false);
    }
    return out;
}

int segmentsEnd(const std::vector<Segment>& segments) {
    int end = 1;
    for (auto& s : segments) end = std::max(end, s.last);
    return end;
}

void applySegments(Timeline& timeline, const std::vector<Segment>& segments) {
    timeline.totalFrames = std::max(timeline.totalFrames, segmentsEnd(segments));
    timeline.addAction(1, {FrameAction::Stop, {}});
    for (auto& s : segments) {
        timeline.addLabel(s.label, s.first);
        // Stop first: a listener of the event that jumps elsewhere then keeps its jump.
        timeline.addAction(s.last, {FrameAction::Stop, {}});
        timeline.addAction(s.last, {FrameAction::Dispatch, s.intro ? "FINISHED_INTRO" : "FINISHED_OUTRO"});
    }
}

std::vector<Keyframe> fadeTransition(const std::vector<Segment>& segments, const ChildState& base) {
    std::vector<Keyframe> keys;
    auto key = [&](int frame, double alpha, bool tween) {
        Keyframe k;
        k.frame = frame;
        k.state = base;
        // Scaled by the base, so a child at alpha 0.5 fades between 0 and 0.5.
        k.state.alpha = alpha * base.alpha;
        k.tween = tween;
        k.easing = "quadInOut";
        // A later key on the same frame wins.
        if (!keys.empty() && keys.back().frame == frame) keys.back() = k;
        else keys.push_back(k);
    };
    key(1, 1, false);
    for (auto& s : segments) {
        if (s.intro) {
            key(s.first, 0, true);
            key(s.last, 1, false);
        } else {
            key(s.first, 1, true);
            key(s.last, 0, false);
        }
    }
    return keys;
}

std::vector<Keyframe> pushTransition(const std::vector<Segment>& segments, const ChildState& base,
                                     const std::map<std::string, Point>& toward, Point centre) {
    std::vector<Keyframe> keys;
    // Pushed in by k about p: the point p stays where it is while everything grows around it.
    auto key = [&](int frame, double k, Point p, double alpha, bool tween, const char* easing) {
        Keyframe kf;
        kf.frame = frame;
        kf.state = base;
        kf.state.scaleX = base.scaleX * k;
        kf.state.scaleY = base.scaleY * k;
        // With k 1.12, p.x 300 and base.x 100 this gives 300 - 1.12 * 200 = 76. At k 1 it gives
        // base.x whatever p is, so the rest keys ignore the point.
        kf.state.x = p.x - k * (p.x - base.x);
        kf.state.y = p.y - k * (p.y - base.y);
        kf.state.alpha = alpha * base.alpha;
        kf.tween = tween;
        kf.easing = easing;
        if (!keys.empty() && keys.back().frame == frame) keys.back() = kf;
        else keys.push_back(kf);
    };
    key(1, 1, centre, 1, false, "linear");
    for (auto& s : segments) {
        auto it = toward.find(s.label);
        // The lookup takes the whole label, so the intro and outro of one pair can use different
        // points.
        Point p = it == toward.end() ? centre : it->second;
        if (s.intro) {
            key(s.first, kPushScale, p, 0, true, "quadOut");
            key(s.last, 1, p, 1, false, "linear");
        } else {
            key(s.first, 1, p, 1, true, "quadIn");
            key(s.last, kPushScale, p, 0, false, "linear");
        }
    }
    return keys;
}

}  // namespace eng
