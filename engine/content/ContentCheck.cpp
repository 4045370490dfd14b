/*
 * Holds a clip library against an XML list of contracts and collects what fails in a report.
 * checkContent builds the definitions, copies the library's own problems, works out which clips
 * each contract is about, and only then applies the contracts clip by clip through Checker. Most
 * rules are read straight from timelines and child definitions; a screen checked at rest is
 * instead instantiated on a stage and probed with taps. The game's own rules come from one
 * registered ContentRules object, so it has to be set before a check whose contracts name screens
 * or sets. Failures are recorded, not thrown, and the run goes on after them.
 */
#include "engine/content/ContentCheck.h"

#include "engine/content/ContentRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "engine/content/ClipLayouts.h"
#include "engine/content/RoomRules.h"
#include "engine/content/Words.h"
#include "engine/display/Stage.h"
#include "engine/services/Services.h"
#include "engine/services/Xml.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"

namespace eng {

bool matchesPattern(std::string_view p, std::string_view n) {
    // Iterative glob with backtracking to the last star.
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            // The star first matches nothing. Its place and the current position in the name are
            // remembered so that a later mismatch can come back here.
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and matching restarts just after it. With
            // "a*bc" on "abbc", the star first takes nothing, "b" matches and "c" fails on the
            // second "b"; mark then goes from 1 to 2 and "bc" matches the rest. Earlier stars need
            // no second try, because the last one can absorb whatever they could have.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Stars left at the end match nothing, so "room*" accepts "room". Anything else left over
    // means that the name was too short.
    return pi == p.size();
}

// Gives one line such as "1 clip and 3 art files checked against 2 contracts: all pass (1
// contracted clip not made yet)". Pending clips are mentioned apart and do not turn a pass into a
// failure.
std::string CheckReport::summary() const {
    auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    std::ostringstream out;
    out << count(clips, "clip", "clips") << " and " << count(artFiles, "art file", "art files") << " checked against "
        << count(contracts, "contract", "contracts") << ": ";
    if (violations.empty()) out << "all pass";
    else out << count(violations.size(), "violation", "violations");
    if (!pending.empty()) out << " (" << count(pending.size(), "contracted clip", "contracted clips") << " not made yet)";
    return out.str();
}

namespace {
bool startsWithText(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
std::shared_ptr<const ContentRules>& registeredRules() {
    // A function-local static is constructed on first use, so rules can be registered even from
    // another file's static initialiser.
    static std::shared_ptr<const ContentRules> rules;
    return rules;
}
}  // namespace

void setContentRules(std::shared_ptr<const ContentRules> rules) { registeredRules() = std::move(rules); }
// The pointer is borrowed and lasts until setContentRules replaces the rules. No lock guards the
// slot, so registration must not overlap with a check.
const ContentRules* contentRules() { return registeredRules().get(); }

bool stopsAt(const Timeline& t, int f) {
    if (auto a = t.actionsAt(f))
        for (auto& x : *a)
            if (x.kind == FrameAction::Stop) return true;
    return false;
}

bool dispatchesAt(const Timeline& t, int f, std::string_view ev) {
    if (auto a = t.actionsAt(f))
        for (auto& x : *a)
            if (x.kind == FrameAction::Dispatch && x.event == ev) return true;
    return false;
}

// The frames come in ascending order, and a frame that sends the event twice is listed once.
// Checker::event relies on both when it compares this list with the contract's.
std::vector<int> framesDispatching(const Timeline& t, std::string_view ev) {
    std::vector<int> out;
    for (int f = 1; f <= int(t.actions.size()); ++f)
        if (dispatchesAt(t, f, ev)) out.push_back(f);
    return out;
}

std::string LabelledSegment::describe() const {
    return label + " (frames " + std::to_string(first) + "-" + std::to_string(last) + ")";
}

// Cuts the timeline at its INTRO and OUTRO labels; other labels do not end a segment, and frames
// before the first mark belong to none. With INTRO1 on 1, OUTRO1 on 11 and 20 frames in all, the
// segments are 1-10 and 11-20.
std::vector<LabelledSegment> segmentsOf(const Timeline& t) {
    std::vector<std::pair<int, std::string>> marks;
    for (auto& [name, f] : t.labels)
        if (startsWithText(name, "INTRO") || startsWithText(name, "OUTRO")) marks.push_back({f, name});
    std::stable_sort(marks.begin(), marks.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<LabelledSegment> out;
    for (size_t i = 0; i < marks.size(); ++i) {
        // When two marks share frame 5, the first would end on frame 4, before it starts; the max
        // below raises it to 5, so that a segment has at least one frame.
        int last = i + 1 < marks.size() ? marks[i + 1].first - 1 : t.totalFrames;
        out.push_back({marks[i].second, marks[i].first, std::max(marks[i].first, last), startsWithText(marks[i].second, "INTRO")});
    }
    return out;
}

namespace {


// The whole text must be a number: "12" gives 12, while "12a", " 12", an empty text and a number
// too large for int all give 0. Frames count from 1, so callers can take 0 as "not a frame
// number".
int toInt(std::string_view s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string joinFrames(const std::vector<int>& v) {
    if (v.empty()) return "none";
    std::string s;
    for (int f : v) s += (s.empty() ? "" : " ") + std::to_string(f);
    return s;
}


// Whether a timeline child is shown on frame f: visible and not fully transparent.
bool shownAt(const ChildDef& c, int f) {
    if (c.track.empty()) return c.initial.visible && c.initial.alpha > 0;
    // Finds the last keyframe at or before f, which needs the track in frame order. Before the
    // first keyframe the child is not shown at all.
    int k = -1;
    for (int j = 0; j < int(c.track.size()); ++j)
        if (c.track[j].frame <= f) k = j;
    if (k < 0) return false;
    const Keyframe& a = c.track[k];
    double alpha = a.state.alpha;
    if (a.tween && k + 1 < int(c.track.size())) {
        const Keyframe& b = c.track[k + 1];
        double span = b.frame - a.frame;
        // Only alpha is blended; visibility is that of the earlier keyframe. With linear easing
        // from alpha 0 on frame 10 to 1 on frame 20, frame 15 gives u = 0.5 and alpha 0.5, so the
        // child is shown, while on frame 10 itself alpha is still 0 and it is not.
        double u = span > 0 ? ease(a.easing, (f - a.frame) / span) : 1;
        alpha += (b.state.alpha - alpha) * u;
    }
    return a.state.visible && alpha > 0;
}

// What a room's contracts ask of it as the player meets it (0: not asked).
struct RoomLimits {
    double fingertip = 0;     // least tap area each way, in stage units
    double subtitleBand = 0;  // the top of the subtitle line's band: drawn buttons take taps above it
    std::set<std::string> lamps;  // paths of children that only show a state (<child lamp="true">)
};

// Applies rules to one clip at a time and writes each failure into the report it was given, which
// must outlive it. The clips whose count comes from the file have to be announced through ownCount
// before contract() is called with implied contracts, or both counts would be applied.
class Checker {
public:
    explicit Checker(CheckReport& r) : r_(r) {}

    void fail(const std::string& clip, std::string rule) { r_.violations.push_back({clip, std::move(rule)}); }

    // The sorts of screens and their general rules, as the game registered them.
    void screenRules(const std::string& name, const SymbolDef& d, const std::string& sort, const RoomLimits& limits = {}) {
        // The rules that follow need a timeline to read, so a screen of another kind gets this one
        // failure and no more.
        if (d.kind != SymbolKind::Clip || !d.timeline) {
            fail(name, "a screen must be a clip");
            return;
        }
        const ContentRules* rules = contentRules();
        if (!rules) return;
        rules->checkScreen(name, d, sort, [&](std::string rule) { fail(name, std::move(rule)); });
        // The test at rest instantiates the room, so it runs only for the sorts that ask for it,
        // after the rules that work on the definition.
        if (rules->checkedAtRest(sort)) roomAtRest(name, d, limits);
    }

    // A room as the player meets it, at rest on frame 1: each of its named objects (its own
    // and bg's) lies on the stage, and a tap at the centre of each one that takes taps reaches
    // it rather than something drawn over it.
    void roomAtRest(const std::string& name, const SymbolDef& d, const RoomLimits& limits) {
        Runtime runtime{std::make_shared<VirtualClock>()};
        // The scope opens before the room is made, so that make() and the stage's frame run under
        // this private runtime and not under one the caller has in place. The stage and room
        // handles are declared later and are therefore released before the runtime goes.
        RuntimeScope scope{runtime};
        auto stage = std::make_shared<Stage>();
        DisplayObjectPtr room = d.make();
        stage->addChild(room);
        // One frame is run first, so the bounds and tap targets below are those of a stage that
        // has started.
        stage->frame();
        auto* roomClip = dynamic_cast<DisplayObjectContainer*>(room.get());
        if (!roomClip) return;
        std::vector<std::pair<std::string, DisplayObject*>> named;
        auto collect = [&](DisplayObjectContainer* c, const std::string& prefix) {
            for (int i = 0; i < c->numChildren(); ++i) {
                DisplayObject* o = c->getChildAt(i);
                // Objects without a name, or with one that begins with "instance", are left out.
                // The raw pointers stay good because the room holds its children while they are
                // checked.
                if (!o->name().empty() && o->name().rfind("instance", 0) != 0) named.push_back({prefix + o->name(), o});
            }
        };
        collect(roomClip, "");
        // Children of bg get paths like "bg/hook". The lamp paths of the contracts are compared
        // with these strings, so they must be written the same way.
        if (auto* bg = dynamic_cast<DisplayObjectContainer*>(roomClip->getChildByName("bg"))) collect(bg, "bg/");
        // Half a stage of margin all round: objects waiting just outside to slide in are fine.
        const Rect onStage{-kStageWidth / 2, -kStageHeight / 2, kStageWidth * 2, kStageHeight * 2};
        for (auto& [path, o] : named) {
            if (path == "bg") continue;
            Rect b = o->getBounds(stage.get());
            // Empty bounds leave nothing to place or to tap, so such an object is passed over
            // without a failure.
            if (b.empty()) continue;
            if (b.right() < onStage.x || b.x > onStage.right() || b.bottom() < onStage.y || b.y > onStage.bottom()) {
                fail(name, "\"" + path + "\" lies off the stage at rest (at " + std::to_string(int(b.x)) + ", " +
                               std::to_string(int(b.y)) + ")");
                continue;
            }
            if (!takesTaps(o, room.get())) continue;
            // The bounds were taken in the stage's coordinates, which is what targetAt is given
            // here. For a box at 100, 50 that is 40 by 20, the point is 120, 60.
            Point centre{b.x + b.width / 2, b.y + b.height / 2};
            DisplayObject* hit = stage->targetAt(centre);
            bool reached = false;
            // The hit may be something inside the object, such as a part of a clip, so the walk
            // goes up through the parents and counts the tap as reached if it meets the object.
            for (DisplayObject* h = hit; h && !reached; h = h->parent()) reached = h == o;
            if (!reached)
                fail(name, "\"" + path + "\" cannot be tapped at its centre (" + std::to_string(int(centre.x)) + ", " +
                               std::to_string(int(centre.y)) + "): " + describeHit(hit, room.get()) +
                               " takes the tap (taps=\"through\" lets taps pass a decoration)");
        }
        // This gets the full list, including objects that already failed above, because the rules
        // there judge other things.
        roomRules(name, *stage, named, room.get(), limits);
    }

    // The rules of the room's taps and decorations (RoomRules.h) over its named objects on the stage.
    void roomRules(const std::string& name, Stage& stage, const std::vector<std::pair<std::string, DisplayObject*>>& named,
                   DisplayObject* room, const RoomLimits& limits) {
        // Sorts the named objects into those that take taps and those that are only seen. A lamp
        // joins neither list: its one rule is checked on the spot, so it is not measured as a tap
        // target or as a decoration.
        std::vector<roomrules::Named> tappable, decorations;
        for (auto& [path, o] : named) {
            if (path == "bg" || o->getBounds(&stage).empty()) continue;
            if (limits.lamps.count(path)) {
                if (takesTaps(o, room))
                    fail(name, "\"" + path + "\" only shows a state: it must let taps through to what lies under it");
                continue;
            }
            if (takesTaps(o, room)) tappable.push_back({path, o});
            else if (shown(o, room)) decorations.push_back({path, o});
        }
        auto failHere = [&](const std::string& rule) { fail(name, rule); };
        // A limit of 0 means that no contract asked for it. The rule on decorations over taps has
        // no limit and runs for every room that gets here.
        if (limits.fingertip > 0) roomrules::fingertips(stage, tappable, limits.fingertip, failHere);
        if (limits.subtitleBand > 0) roomrules::clearOfBand(stage, tappable, limits.subtitleBand, failHere);
        roomrules::decorationsOverTaps(stage, decorations, tappable, failHere);
    }

    // One hidden or fully transparent ancestor is enough to hide the object. The walk includes top
    // and stops there, so what holds the room does not matter.
    static bool shown(DisplayObject* o, DisplayObject* top) {
        for (DisplayObject* p = o; p; p = p->parent()) {
            if (!p->visible() || p->alpha() <= 0) return false;
            if (p == top) break;
        }
        return true;
    }

    // Whether an object takes taps at all: shown, and no container on its way up stops them.
    static bool takesTaps(DisplayObject* o, DisplayObject* top) {
        // The object's own mouseEnabled counts, but mouseChildren only on its ancestors, since a
        // container that stops taps for its children may still take them itself. Alpha is not
        // looked at, unlike in shown(), so a fully transparent object can still be a tap target.
        if (!o->mouseEnabled()) return false;
        for (DisplayObject* p = o; p; p = p->parent()) {
            if (!p->visible()) return false;
            if (p != o)
                if (auto* c = dynamic_cast<DisplayObjectContainer*>(p); c && !c->mouseChildren()) return false;
            if (p == top) break;
        }
        return true;
    }

    // Names what took a tap, for the failure message. The path is built from the inside out, each
    // parent put in front: a hit on "hook" inside "bg" gives "bg/hook". If the hit is the room,
    // the path stays empty and the room itself is named.
    static std::string describeHit(DisplayObject* hit, DisplayObject* top) {
        if (!hit) return "nothing";
        std::string path;
        for (DisplayObject* h = hit; h && h != top; h = h->parent()) {
            std::string n = h->name().empty() ? std::string("(unnamed ") + kindName(h->kind()) + ")" : h->name();
            path = path.empty() ? n : n + "/" + path;
        }
        return path.empty() ? "the room itself" : "\"" + path + "\"";
    }
    static const char* kindName(DisplayKind k) {
        switch (k) {
            case DisplayKind::Clip: return "clip";
            case DisplayKind::Button: return "button";
            case DisplayKind::Text: return "text";
            case DisplayKind::Shape: return "shape";
            case DisplayKind::Art: return "art";
            default: return "object";
        }
    }

    // One contract applied to one clip.
    // `implied`: the contract comes from the game's code, not from the file.
    void contract(const std::string& name, const SymbolDef& d, pugi::xml_node c, bool implied = false) {
        if (auto k = c.attribute("kind")) {
            std::string want = k.value();
            // A hotspot makes a button, so it satisfies a contract that asks for a button. The
            // reverse does not hold: a plain button fails where a hotspot is asked for.
            bool ok = want == symbolKindName(d.kind) || (want == "button" && d.kind == SymbolKind::Hotspot);
            if (!ok) fail(name, "must be a " + want + ", is a " + symbolKindName(d.kind));
        }
        const Timeline* t = d.timeline.get();
        // Called last in each condition, so that a clip without a timeline is reported only for
        // rules the contract really has. The message can come more than once, for each such rule.
        auto needClip = [&]() {
            if (!t) fail(name, "must be a clip with a timeline");
            return t != nullptr;
        };
        if (auto f = c.attribute("frames"); f && needClip()) {
            int n = toInt(f.value());
            if (t->totalFrames < n) fail(name, "needs at least " + std::to_string(n) + " frames, has " + std::to_string(t->totalFrames));
        }
        for (auto& l : splitWords(c.attribute("labels").value()))
            if (needClip() && !t->frameOfLabel(l)) fail(name, "needs the label \"" + l + "\"");
        // Either pairs= or segments= in the file silences both in an implied contract. If the file
        // says 3 pairs and the game's code implies 5, the clip is held to 3; the rest of the
        // implied contract still applies.
        const bool countGiven = !implied || !ownCount_.count(name);  // the file's count stands over the code's
        if (auto p = c.attribute("pairs"); p && countGiven && needClip()) {
            int pairs = toInt(p.value());
            const ClipLayout* layout = clipLayout(d.layout);
            // The count is checked before the layout is asked for its labels, so labelsFor gets
            // only 1 to 100. The search for surplus segments after it runs in either case.
            if (pairs < 1 || pairs > 100) fail(name, "the contract's pairs=\"" + std::string(p.value()) + "\" is not between 1 and 100");
            else if (!layout) fail(name, "the contract's pairs= needs a clip declared with a layout");
            else
                for (auto& [l, first] : layout->labelsFor(pairs)) label(name, *t, l, first);
            noSegmentBeyond(name, *t, pairs);
        }
        // Unlike pairs=, this only sets an upper bound: no label has to exist, and the clip needs
        // no layout.
        if (auto p = c.attribute("segments"); p && countGiven && needClip()) noSegmentBeyond(name, *t, toInt(p.value()));
        for (auto e : c.children()) {
            std::string_view el = e.name();
            if (el == "label") {
                if (needClip()) label(name, *t, e.attribute("name").value(), e.attribute("frame").as_int(0));
            } else if (el == "frame") {
                if (needClip()) frame(name, *t, e);
            } else if (el == "event") {
                if (needClip()) event(name, *t, e);
            } else if (el == "child") {
                child(name, d, e);
            }
        }
    }

    // Exactly that many numbered pairs: a numbered segment beyond them leads nowhere in the game.
    void noSegmentBeyond(const std::string& name, const Timeline& t, int pairs) {
        for (auto& [l, f] : t.labels) {
            std::string_view rest = startsWith(l, "INTRO") ? std::string_view(l).substr(5)
                                  : startsWith(l, "OUTRO") ? std::string_view(l).substr(5) : std::string_view();
            // With 3 pairs, INTRO3 passes while OUTRO4 and INTRO0 fail. A bare INTRO, or one
            // followed by anything but digits, is not a numbered segment and is skipped.
            if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                continue;
            // More than three digits fails by length alone, whatever the value, so even INTRO0002
            // counts as surplus.
            if (rest.size() > 3 || toInt(std::string(rest)) < 1 || toInt(std::string(rest)) > pairs)
                fail(name, "has the segment " + l + " beyond the contract's " + std::to_string(pairs) + " pairs");
        }
    }

    // The clips whose contracts in the file give their pair count.
    void ownCount(const std::string& clip) { ownCount_.insert(clip); }

    // A frame of 0 means that the label may be on any frame. frameOfLabel also answers 0 for a
    // missing label, which is why real frames start at 1.
    void label(const std::string& name, const Timeline& t, const std::string& l, int frame) {
        int at = t.frameOfLabel(l);
        if (!at) fail(name, "needs the label \"" + l + "\"" + (frame ? " on frame " + std::to_string(frame) : ""));
        else if (frame && at != frame)
            fail(name, "the label \"" + l + "\" must be on frame " + std::to_string(frame) + ", is on " + std::to_string(at));
    }

    void frame(const std::string& name, const Timeline& t, pugi::xml_node e) {
        int f = e.attribute("n").as_int(0);
        std::string fs = "frame " + std::to_string(f);
        if (f < 1 || f > t.totalFrames) {
            fail(name, "needs a " + fs + " (it has " + std::to_string(t.totalFrames) + ")");
            // The remaining rules would ask about a frame that the timeline does not have, so they
            // are left out.
            return;
        }
        if (auto s = e.attribute("stop")) {
            // The attribute has three states: true demands a stop, false forbids one, and leaving
            // it out asks nothing.
            bool want = s.as_bool();
            if (want && !stopsAt(t, f)) fail(name, fs + " must stop");
            if (!want && stopsAt(t, f)) fail(name, fs + " must not stop");
        }
        for (auto& ev : splitWords(e.attribute("dispatch").value()))
            if (!dispatchesAt(t, f, ev)) fail(name, fs + " must send " + ev);
        if (auto l = e.attribute("label")) label(name, t, l.value(), f);
    }

    void event(const std::string& name, const Timeline& t, pugi::xml_node e) {
        std::string ev = e.attribute("name").value();
        std::vector<int> want;
        for (auto& w : splitWords(e.attribute("frames").value())) want.push_back(toInt(w));
        std::sort(want.begin(), want.end());
        std::vector<int> have = framesDispatching(t, ev);
        // The lists must be equal, so an extra dispatch fails just as a missing one does, and an
        // empty frames= means that the event must not be sent at all. Sorting lets the contract
        // write "20 10" for 10 and 20, but each frame must be written once, as the list of actual
        // frames has no repeats.
        if (have != want) fail(name, ev + " must be sent on frames " + joinFrames(want) + ", is sent on " + joinFrames(have));
        if (auto s = e.attribute("stop")) {
            bool stop = s.as_bool();
            // Words that were no number became 0 and are skipped here; the comparison above has
            // already reported them.
            for (int f : want)
                if (f >= 1 && stopsAt(t, f) != stop)
                    fail(name, "frame " + std::to_string(f) + " (" + ev + ")" + (stop ? " must stop" : " must not stop"));
        }
    }

    void child(const std::string& name, const SymbolDef& d, pugi::xml_node e) {
        std::string path = e.attribute("path").value();
        bool optional = e.attribute("optional").as_bool();
        bool absent = e.attribute("absent").as_bool();
        // Walk the path through the definitions.
        const SymbolDef* owner = &d;
        const ChildInfo* found = nullptr;
        size_t index = 0;
        std::vector<std::string> parts;
        // Splits at the slashes: "bg/hook" gives "bg" from s = 0 and "hook" from s = 3, then s = 8
        // passes the length 7 and ends the loop.
        for (size_t s = 0, p; s <= path.size(); s = p + 1) {
            p = path.find('/', s);
            if (p == std::string::npos) p = path.size();
            parts.push_back(path.substr(s, p - s));
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            // Cleared at each level, so that a missing last part is not answered with its parent,
            // found one step earlier.
            found = nullptr;
            if (!owner) break;
            for (size_t j = 0; j < owner->children.size(); ++j)
                if (owner->children[j].name == parts[i]) {
                    found = &owner->children[j];
                    index = j;
                    break;
                }
            if (!found) break;
            // The owner moves down for all but the last part, so it ends as the clip that directly
            // holds the child, with index as the child's place in it. The checks of placement and
            // visibility need exactly this pair.
            if (i + 1 < parts.size()) owner = found->def.get();
        }
        std::string what = "child \"" + path + "\"";
        // An absent child is judged by its existence alone; the other attributes are not read.
        if (absent) {
            if (found) fail(name, what + " must not exist");
            return;
        }
        if (!found) {
            // Optional excuses only a missing child. One that exists must still meet the rest of
            // the contract.
            if (!optional) fail(name, "needs a " + what);
            return;
        }
        if (auto k = e.attribute("kind")) {
            std::string want = k.value();
            bool ok = want == symbolKindName(found->kind) || (want == "button" && found->kind == SymbolKind::Hotspot);
            if (!ok) fail(name, what + " must be a " + want + ", is a " + symbolKindName(found->kind));
        }
        if (auto s = e.attribute("symbol"); s && found->symbol != s.value())
            fail(name, what + " must be a " + std::string(s.value()) +
                           (found->symbol.empty() ? std::string(", is declared in place") : ", is a " + found->symbol));
        placement(name, what, owner, index, e);
        // A child without a timeline has no labels and counts as having 0 frames, so it fails a
        // contract that asks for either.
        const Timeline* ct = found->def ? found->def->timeline.get() : nullptr;
        for (auto& l : splitWords(e.attribute("labels").value()))
            if (!ct || !ct->frameOfLabel(l)) fail(name, what + " needs the label \"" + l + "\"");
        if (auto f = e.attribute("frames")) {
            int n = f.as_int(0);
            int has = ct ? ct->totalFrames : 0;
            if (has < n) fail(name, what + " needs at least " + std::to_string(n) + " frames, has " + std::to_string(has));
        }
        if (auto v = e.attribute("visibleAt")) {
            const Timeline* ot = owner ? owner->timeline.get() : nullptr;
            // The owner's children and its timeline's children are in the same order, so the index
            // found in the one is used in the other; the bound is checked before it is.
            if (ot && index < ot->children.size()) {
                for (auto& w : splitWords(v.value())) {
                    // The word is read as a number first and as a label only when that gives 0, so
                    // a label made of digits would be taken for a frame.
                    int f = toInt(w);
                    if (!f) f = ot->frameOfLabel(w);
                    if (!f) fail(name, what + ": its clip has no frame \"" + w + "\"");
                    else if (!shownAt(ot->children[index], f)) fail(name, what + " must be shown on frame " + w);
                }
            }
        }
    }

    // A child's placement as the contract gives it: at="x y", rotation, scale (its place on frame 1).
    void placement(const std::string& name, const std::string& what, const SymbolDef* owner, size_t index, pugi::xml_node e) {
        if (!e.attribute("at") && !e.attribute("rotation") && !e.attribute("scale")) return;
        const Timeline* ot = owner ? owner->timeline.get() : nullptr;
        if (!ot || index >= ot->children.size()) return;
        const ChildDef& c = ot->children[index];
        // A child with keyframes is judged by its first one, whatever frame that is on; its
        // initial state is used only when the track is empty.
        const ChildState& s = c.track.empty() ? c.initial : c.track.front().state;
        // Allows for rounding in authored numbers: 12.004 passes for 12, and 12.02 does not.
        auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
        // Stream formatting keeps the messages short: 12.5 is written "12.5", where std::to_string
        // would give "12.500000".
        auto num = [](double v) {
            std::ostringstream o;
            o << v;
            return o.str();
        };
        if (auto a = e.attribute("at")) {
            auto w = splitWords(a.value());
            double x = w.size() == 2 ? std::atof(w[0].c_str()) : 0, y = w.size() == 2 ? std::atof(w[1].c_str()) : 0;
            if (w.size() != 2) fail(name, what + ": the contract's at=\"" + std::string(a.value()) + "\" is not \"x y\"");
            else if (!near(s.x, x) || !near(s.y, y))
                fail(name, what + " must stand at " + num(x) + ", " + num(y) + ", stands at " + num(s.x) + ", " + num(s.y));
        }
        if (auto r = e.attribute("rotation"); r && !near(s.rotation, r.as_double()))
            fail(name, what + " must be turned " + num(r.as_double()) + " degrees, is turned " + num(s.rotation));
        // One number stands for both axes, so a child stretched on one axis fails. The message
        // then gives both, as in "2 x 3".
        if (auto k = e.attribute("scale"); k && (!near(s.scaleX, k.as_double()) || !near(s.scaleY, k.as_double())))
            fail(name, what + " must be at scale " + num(k.as_double()) + ", is at " + num(s.scaleX) +
                           (near(s.scaleX, s.scaleY) ? std::string() : " x " + num(s.scaleY)));
    }

private:
    CheckReport& r_;
    std::set<std::string> ownCount_;
};

}  // namespace

CheckReport checkContent(const ClipLibrary& library, std::string_view contractsXml, const std::string& file) {
    CheckReport r;
    // Everything built first (a lazy library builds as it is asked), so that every problem
    // is known; what cannot be built leaves the names.
    for (auto& n : library.names()) library.definition(n);
    for (auto& p : library.problems()) r.violations.push_back({p.where(), p.message});
    // names() now leaves out what failed to build, so each definition can be used without a null
    // check, here and in the loops below.
    for (auto& n : library.names())
        if (library.definition(n)->kind == SymbolKind::Clip) ++r.clips;
    r.artFiles = int(library.artPaths().size());

    pugi::xml_document doc;
    std::string why;
    // Without readable contracts the run ends here, but the report keeps the content's own
    // problems and the counts taken so far.
    if (!parseXml(doc, contractsXml, &why, file) || std::string_view(doc.document_element().name()) != "contracts") {
        r.violations.push_back({file, why.empty() ? "the root element must be <contracts>" : why});
        return r;
    }
    Checker check(r);
    const ContentRules* rules = contentRules();
    std::vector<std::string> names = library.names();
    std::map<std::string, std::string> sorts;  // clip -> screen sort
    std::map<std::string, std::vector<std::pair<pugi::xml_node, bool>>> applied;  // clip -> contracts (implied?)
    std::vector<std::string> knownSorts = rules ? rules->sorts() : std::vector<std::string>{};
    std::string sortList;
    for (auto& k : knownSorts) sortList += (sortList.empty() ? "" : ", ") + k;
    // What the game's code implies of the clips of the sets the file names.
    pugi::xml_document impliedDoc;
    std::set<std::string> impliedSets;
    auto addImplied = [&](const std::string& set) {
        // A set is expanded once, however many contracts name it; a second expansion would report
        // each of its failures twice.
        if (!rules || !impliedSets.insert(set).second) return;
        // The implied text may hold several contracts side by side, so it gets a root element to
        // read as one document.
        std::string text = "<contracts>" + rules->impliedContracts(set) + "</contracts>";
        pugi::xml_document part;
        if (!part.load_string(text.c_str())) {
            r.violations.push_back({file, "the contracts the game implies for set \"" + set + "\" do not read"});
            return;
        }
        if (!impliedDoc.document_element()) impliedDoc.append_child("contracts");
        // The nodes are copied because part ends with this call, while the handles kept in applied
        // are used until the report is done and need a document that lives as long.
        for (auto c : part.document_element().children("contract")) impliedDoc.document_element().append_copy(c);
    };
    auto take = [&](pugi::xml_node c, bool implied) {
        std::string pattern = c.attribute("name").value();
        std::string set = c.attribute("set").value();
        std::string sort = c.attribute("screen").value();
        if (!sort.empty() && std::find(knownSorts.begin(), knownSorts.end(), sort) == knownSorts.end()) {
            r.violations.push_back({file, "contract \"" + (set.empty() ? pattern : "set " + set) + "\": screen=\"" + sort +
                                              "\" is not a known sort of screen" +
                                              (sortList.empty() ? std::string(" (the game registered none)") : " (" + sortList + ")")});
            // The unknown sort is dropped but the contract is not: its other rules still apply to
            // the clips.
            sort.clear();
        }
        std::vector<std::string> members;
        bool wild = pattern.find_first_of("*?") != std::string::npos;
        if (!set.empty()) {
            auto listed = rules ? rules->clipSet(set) : std::nullopt;
            if (!listed) {
                r.violations.push_back({file, "contract set=\"" + set + "\": the game knows no such set of clips"});
                return;
            }
            members = *listed;
            addImplied(set);
        }
        auto apply = [&](const std::string& n) {
            applied[n].push_back({c, implied});
            // Only contracts from the file count here. This happens while contracts are being
            // handed out, before one is applied, so their order in the file does not matter.
            if (!implied && (c.attribute("pairs") || c.attribute("segments"))) check.ownCount(n);
            if (!sort.empty()) {
                auto [it, fresh] = sorts.emplace(n, sort);
                // The first sort given stays in force. A different one later is reported, and the
                // same one again is accepted.
                if (!fresh && it->second != sort)
                    r.violations.push_back({n, "contracts make it both a " + it->second + " and a " + sort});
            }
        };
        if (!set.empty()) {
            for (auto& n : members) {
                if (library.has(n)) apply(n);
                else r.violations.push_back({n, "no such clip (the game needs it)"});
            }
            return;
        }
        bool any = false;
        for (auto& n : names) {
            // A name without * or ? is compared as it stands. Only a real pattern goes through the
            // matcher.
            if (!(wild ? matchesPattern(pattern, n) : n == pattern)) continue;
            const SymbolDef* d = library.definition(n);
            if (wild && d->kind != SymbolKind::Clip) continue;  // patterns are about clips
            any = true;
            apply(n);
        }
        // A pattern that matches nothing is no failure. An exact name that is missing is listed
        // once as pending if its contract says so, and is otherwise a violation, unless the
        // contract is an implied one.
        if (!any && !wild) {
            if (c.attribute("pending").as_bool()) {
                if (std::find(r.pending.begin(), r.pending.end(), pattern) == r.pending.end()) r.pending.push_back(pattern);
            }
            else if (!implied) r.violations.push_back({pattern, "no such clip (the game needs it)"});
        }
    };
    for (auto c : doc.document_element().children("contract")) {
        ++r.contracts;
        take(c, false);
    }
    // Taken after the file's contracts, since those name the sets that fill this document.
    if (auto root = impliedDoc.document_element())
        for (auto c : root.children("contract")) take(c, true);
    // Going clip by clip, and not contract by contract, keeps a clip's failures together and lets
    // the limits be gathered from all its contracts before the room is tested.
    for (auto& n : names) {
        const SymbolDef* d = library.definition(n);
        RoomLimits limits;
        for (auto& [c, implied] : applied[n]) {
            // The strictest demand wins: contracts that ask for a fingertip of 40 and of 44 give
            // 44. Lamps are pooled from all of them.
            limits.fingertip = std::max(limits.fingertip, c.attribute("fingertip").as_double(0));
            limits.subtitleBand = std::max(limits.subtitleBand, c.attribute("subtitleBand").as_double(0));
            for (auto e : c.children("child"))
                if (e.attribute("lamp").as_bool()) limits.lamps.insert(e.attribute("path").value());
        }
        if (auto it = sorts.find(n); it != sorts.end()) check.screenRules(n, *d, it->second, limits);
        for (auto& [c, implied] : applied[n]) check.contract(n, *d, c, implied);
    }
    return r;
}

CheckReport checkContentFiles(std::shared_ptr<const Files> files, std::string_view contractsPath) {
    // The library is eager by default, so load() has already built everything when the check
    // starts. The files are also read directly below, so they must not be null, although load()
    // itself would accept that.
    ClipLibrary lib;
    lib.load(files);
    std::string file = contractsPath.empty() ? std::string("contracts.xml") : std::string(contractsPath);
    FileData data = files->read(file);
    if (!data.ok()) {
        // Content is still checked, against an empty list, so an unreadable contracts file adds
        // its own violation without hiding the problems of the clips.
        CheckReport r = checkContent(lib, "<contracts/>", file);
        r.violations.push_back({file, "the contracts file: " + data.why});
        return r;
    }
    return checkContent(lib, data.bytes, file);
}

CheckReport checkContentFolder(const std::filesystem::path& root, const std::filesystem::path& contracts) {
    auto files = services().files->openFolder(root.string());
    if (contracts.empty()) return checkContentFiles(files, {});
    // Contracts kept elsewhere are read from their own folder.
    ClipLibrary lib;
    lib.load(files);
    // A bare file name such as "rules.xml" has no parent path, so it is looked for in the current
    // folder.
    std::filesystem::path folder = contracts.parent_path().empty() ? std::filesystem::path(".") : contracts.parent_path();
    FileData data = services().files->openFolder(folder.string())->read(contracts.filename().string());
    if (!data.ok()) {
        CheckReport r = checkContent(lib, "<contracts/>", contracts.generic_string());
        r.violations.push_back({contracts.generic_string(), "the contracts file: " + data.why});
        return r;
    }
    // Violations about the contracts themselves are filed under the file name alone, whereas the
    // unreadable case above gives the whole path.
    return checkContent(lib, data.bytes, contracts.filename().generic_string());
}

}  // namespace eng
