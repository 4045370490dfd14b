#pragma once
// The segment layout of room clips, generated from a short declaration.
//
// A room clip rests on frame 1 (a stop, nothing sent). After it come its segments, one after
// the other: an intro segment labelled "INTRO" + id ends with a stop and "FINISHED_INTRO", an
// outro segment labelled "OUTRO" + id with a stop and "FINISHED_OUTRO". Each label stands on
// the frame after the end of the segment before it.
//
//   pairs          ids 1..n, each an intro and an outro of ten frames
//   ids            the ids of the pairs, in order, instead of 1..n ("2" for a single pair 2)
//   short ids      pairs whose intro and outro are two frames each
//   plain intro    a lone intro with the empty id, of that many frames, before the pairs
//
// So three standard pairs give INTRO1 2-11, OUTRO1 12-21, INTRO2 22-31, OUTRO2 32-41, INTRO3
// 42-51, OUTRO3 52-61, and a room with a two-frame plain intro starts its pairs on frame 4.
//
// Registered with the clip library as layout="room" by installRoomLayout(), which every program
// runs before it builds the game's clips. The clip's attributes: pairs= or ids=, short=,
// plainIntro=, and transition= (fade, the default; push, with <move label= toward=>; none).
#include <map>
#include <string>
#include <vector>

#include "engine/content/ClipLayouts.h"
#include "engine/display/MovieClip.h"

namespace game {

using eng::ChildState;
using eng::Keyframe;
using eng::Point;
using eng::Timeline;

struct RoomLayout {
    std::vector<std::string> ids;        // pair ids in order
    std::vector<std::string> shortIds;   // ids whose pair is short
    int plainIntro = 0;                  // frames of the intro with the empty id (0: none)
    static constexpr int kPairSegment = 10;
    static constexpr int kShortSegment = 2;

    // ids "1".."n"
    static RoomLayout standard(int pairs);
};

struct Segment {
    std::string label;  // "INTRO2", "OUTRO", ...
    int first = 0, last = 0;
    bool intro = true;
};

// The segments in frame order.
std::vector<Segment> roomSegments(const RoomLayout& layout);
// The frame count of a clip with these segments (the last segment's end, at least 1).
int segmentsEnd(const std::vector<Segment>& segments);

// Writes the layout into a timeline: frame 1 stops, every segment's label, and on its last
// frame a stop followed by the segment's event. Raises totalFrames to the end if needed.
void applySegments(Timeline& timeline, const std::vector<Segment>& segments);

// The keyframes of the default room transition for a child (the room's "bg"): shown at full
// opacity at rest, faded in over every intro segment and out over every outro segment.
std::vector<Keyframe> fadeTransition(const std::vector<Segment>& segments, const ChildState& base);

// The moving room transition: over an outro "bg" pushes in towards a point (scale 1 to
// kPushScale about it) while fading out; over an intro it comes in from that push towards
// rest. `toward` gives the point of a segment by its label, in the room's coordinates; other
// segments use `centre`.
constexpr double kPushScale = 1.12;
std::vector<Keyframe> pushTransition(const std::vector<Segment>& segments, const ChildState& base,
                                     const std::map<std::string, Point>& toward, Point centre);

// The room layout as the clip library asks it (layout="room").
class RoomClipLayout : public eng::ClipLayout {
public:
    // A room has a handful of ways in and out; hundreds would be a slip, millions a hang.
    static constexpr int kMaxPairs = 100;
    std::vector<std::string> attributes() const override;
    void lay(eng::LaidOutClip& clip) const override;
    std::vector<std::pair<std::string, int>> labelsFor(int pairs) const override;
};

// Registers the room layout with the clip library (again: no harm).
void installRoomLayout();

}  // namespace game
