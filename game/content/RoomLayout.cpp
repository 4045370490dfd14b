/*
 * Lays out a room clip's timeline from a few attributes on its node. RoomClipLayout::lay reads
 * them into a RoomLayout, roomSegments turns that into consecutive frame ranges, and applySegments
 * writes the labels, stops and end events that Scene later plays by. The same ranges then drive
 * the keyframes of the "bg" child, as a fade or as a push towards a point. Wrong attributes are
 * reported and replaced by something usable, so one pass can show several problems.
 */
#include "game/content/RoomLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/content/AttributeValues.h"
#include "engine/content/Words.h"
#include "game/content/ClipRules.h"

namespace game {

// standard(3) gives the ids "1", "2" and "3"; zero or less gives none.
RoomLayout RoomLayout::standard(int pairs) {
    RoomLayout s;
    for (int k = 1; k <= pairs; ++k) s.ids.push_back(std::to_string(k));
    return s;
}

std::vector<Segment> roomSegments(const RoomLayout& layout) {
    std::vector<Segment> out;
    // Segments follow one another without gaps: a plain intro of length 5 takes frames 2 to 6, and
    // the next segment starts on 7.
    int next = 2;  // frame 1 is the rest frame
    auto add = [&](std::string label, int length, bool intro) {
        // At least one frame, so that a segment's last frame cannot fall before its first.
        length = std::max(1, length);
        out.push_back({std::move(label), next, next + length - 1, intro});
        next += length;
    };
    // The plain intro goes ahead of the pairs and moves them all back by its length, which also
    // changes the segment that frame 17 falls in.
    if (layout.plainIntro > 0) add(clips::kIntro, layout.plainIntro, true);
    for (const std::string& id : layout.ids) {
        bool isShort = std::find(layout.shortIds.begin(), layout.shortIds.end(), id) != layout.shortIds.end();
        int len = isShort ? RoomLayout::kShortSegment : RoomLayout::kPairSegment;
        // Both halves of a pair have the same length, and the intro of an id always comes before
        // its outro.
        add(clips::kIntro + id, len, true);
        add(clips::kOutro + id, len, false);
    }
    return out;
}

int segmentsEnd(const std::vector<Segment>& segments) {
    // With no segments the end is 1, the rest frame.
    int end = 1;
    for (auto& s : segments) end = std::max(end, s.last);
    return end;
}

void applySegments(Timeline& timeline, const std::vector<Segment>& segments) {
    // Only ever lengthens the timeline; frames the clip already has beyond the segments stay.
    timeline.totalFrames = std::max(timeline.totalFrames, segmentsEnd(segments));
    timeline.addAction(1, {eng::FrameAction::Stop, {}});
    for (auto& s : segments) {
        timeline.addLabel(s.label, s.first);
        // Stop first: a listener of the event that jumps elsewhere then keeps its jump.
        timeline.addAction(s.last, {eng::FrameAction::Stop, {}});
        timeline.addAction(s.last, {eng::FrameAction::Dispatch, s.intro ? clips::kFinishedIntro : clips::kFinishedOutro});
    }
}

std::vector<Keyframe> fadeTransition(const std::vector<Segment>& segments, const ChildState& base) {
    std::vector<Keyframe> keys;
    auto key = [&](int frame, double alpha, bool tween) {
        Keyframe k;
        k.frame = frame;
        k.state = base;
        k.state.alpha = alpha * base.alpha;
        k.tween = tween;
        k.easing = "quadInOut";
        // A later key on the same frame wins.
        if (!keys.empty() && keys.back().frame == frame) keys.back() = k;
        else keys.push_back(k);
    };
    // The keys must be made in rising frame order, since a clash is looked for only against the
    // last one. Frame 1 shows the child as it was placed.
    key(1, 1, false);
    for (auto& s : segments) {
        // With a base alpha of 0.8, an intro on 2 to 6 and an outro on 7 to 11 give 0.8 on frame
        // 1, 0 on 2, 0.8 on 6 and 7, and 0 on 11. In a one-frame segment the end key replaces the
        // start key, so an intro is fully shown at once.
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
        // With p.x 400, base.x 100 and k 1.5 this is 400 - 1.5 * 300 = -50; what was drawn 300 to
        // the right of the origin now lies 450 to the right, at 400 again. With k 1 it is simply
        // base.x.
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
        // The key is the whole label, such as "OUTRO1", so the two halves of a pair can aim at
        // different points; one without an entry uses the centre.
        auto it = toward.find(s.label);
        Point p = it == toward.end() ? centre : it->second;
        // An intro starts enlarged and transparent and settles to rest; an outro runs the same
        // course backwards.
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

std::vector<std::string> RoomClipLayout::attributes() const {
    return {"pairs", "ids", "short", "plainIntro", "transition"};
}

std::vector<std::pair<std::string, int>> RoomClipLayout::labelsFor(int pairs) const {
    std::vector<std::pair<std::string, int>> out;
    // Covers the standard layout only, without a plain intro or short segments: for one pair,
    // INTRO1 on frame 2 and OUTRO1 straight after it.
    for (auto& s : roomSegments(RoomLayout::standard(pairs))) out.emplace_back(s.label, s.first);
    return out;
}

void RoomClipLayout::lay(eng::LaidOutClip& clip) const {
    pugi::xml_node node = clip.node;
    // Reports and goes on; each branch below leaves a layout that can still be built.
    auto problem = [&](const std::string& m) { clip.problem(node, m); };
    RoomLayout room;
    if (auto ids = node.attribute("ids")) {
        // When both attributes are given, ids= is the one that counts.
        room.ids = eng::splitWords(ids.value());
        if (node.attribute("pairs")) problem("give pairs= or ids=, not both");
    } else if (auto pairs = clip.integer("pairs"); pairs && *pairs >= 1 && *pairs <= kMaxPairs) {
        room = RoomLayout::standard(*pairs);
    } else if (pairs && *pairs > kMaxPairs) {
        problem("pairs=\"" + std::to_string(*pairs) + "\" is more than a room may have (" + std::to_string(kMaxPairs) + ")");
    } else {
        // Also reached by pairs= of zero or less. The room then has no ids, and segments only if
        // plainIntro gives one.
        problem("a room needs pairs= (how many) or ids= (which)");
    }
    // An unknown id in short= is reported but does nothing more, as roomSegments looks up only ids
    // the room has.
    room.shortIds = eng::splitWords(node.attribute("short").value());
    for (auto& s : room.shortIds)
        if (std::find(room.ids.begin(), room.ids.end(), s) == room.ids.end())
            problem("short=\"" + s + "\" names no pair of this room");
    // Only ids= can get here with too many, since pairs= has been held to the limit above.
    if (room.ids.size() > size_t(kMaxPairs)) {
        problem("ids= names more pairs than a room may have (" + std::to_string(kMaxPairs) + ")");
        room.ids.resize(kMaxPairs);
    }
    room.plainIntro = clip.integer("plainIntro").value_or(0);
    if (room.plainIntro < 0 || room.plainIntro > clip.maxFrames) {
        problem("plainIntro=\"" + std::to_string(room.plainIntro) + "\" is not between 0 and " +
                std::to_string(clip.maxFrames));
        // A bad length falls back to a tiny one, not to the nearest limit: -3 becomes 0, and one
        // above maxFrames becomes 2.
        room.plainIntro = std::clamp(room.plainIntro, 0, 2);
    }
    std::vector<Segment> segments = roomSegments(room);
    for (auto& s : segments)
        if (clip.labels.count(s.label)) problem("label \"" + s.label + "\" is made by the room layout");
    Timeline& tl = clip.timeline;
    // Done even with no segments, so frame 1 still gets its stop; the return below then skips the
    // transition.
    applySegments(tl, segments);
    clip.maxFrame = std::max(clip.maxFrame, segmentsEnd(segments));

    // The room's default transition drives "bg" unless the room moves it itself.
    if (segments.empty()) return;
    std::string_view tr = node.attribute("transition").value();
    // A missing transition= means a fade. A "bg" that already has a track of its own is left as it
    // is.
    if (tr.empty() || tr == "fade") {
        for (auto& c : tl.children)
            if (c.name == "bg" && c.track.empty()) c.track = fadeTransition(segments, c.initial);
    } else if (tr == "push") {
        for (size_t i = 0; i < tl.children.size(); ++i) {
            eng::ChildDef& c = tl.children[i];
            if (c.name != "bg" || !c.track.empty()) continue;
            // toward="#door" names an element of bg's art; the point is its centre.
            std::string bgArt = clip.childArt(i);
            std::map<std::string, Point> points;
            for (auto mv : clip.moves) {
                std::string label = mv.attribute("label").value();
                // A move for a label the layout did not make is reported and skipped, so it cannot
                // add an unused point.
                if (std::none_of(segments.begin(), segments.end(), [&](const Segment& sg) { return sg.label == label; })) {
                    clip.problem(mv, "<move label=\"" + label + "\">: the room has no such segment");
                    continue;
                }
                std::string_view toward = eng::clipfile::trim(mv.attribute("toward").value());
                if (toward.find('#') != std::string_view::npos) {
                    // The centre of the element, shifted by where "bg" starts: a box at x 100 of
                    // width 40 with "bg" at 10 gives 130. A later move for the same label replaces
                    // the earlier one.
                    if (auto b = clip.elementBox(mv, "toward", bgArt))
                        points[label] = {b->x + b->width / 2 + c.initial.x, b->y + b->height / 2 + c.initial.y};
                } else if (auto n = eng::clipfile::parseNumbers(toward);
                           n && n->size() == 2 && std::isfinite((*n)[0]) && std::isfinite((*n)[1])) {
                    // Plain numbers are taken as they stand, without adding the position of "bg".
                    points[label] = {(*n)[0], (*n)[1]};
                } else {
                    clip.problem(mv, "toward=\"" + std::string(toward) + "\" is not \"#id\" or \"x y\"");
                }
            }
            c.track = pushTransition(segments, c.initial, points, {eng::kStageWidth / 2, eng::kStageHeight / 2});
        }
    } else if (tr != "none") {
        problem("transition=\"" + std::string(tr) + "\" is not fade, push or none");
    }
    // Reported once, on the first move, however many there are.
    if (tr != "push" && !clip.moves.empty()) clip.problem(clip.moves.front(), "<move> is for transition=\"push\"");
}

void installRoomLayout() { eng::registerClipLayout("room", std::make_shared<RoomClipLayout>()); }

}  // namespace game
