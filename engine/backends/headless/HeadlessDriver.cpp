/*
 * Plays a stage on a virtual clock, so that time passes only when a frame is run or skipped here.
 * Input methods post their events to the stage and then run one frame, which takes them up before
 * the method returns. The timed and idle runs repeat that same frame step. Lookups by path and by
 * reachable point turn a name into a place to tap, and the dump walks the tree recursively to
 * text.
 */
#include "engine/backends/headless/HeadlessDriver.h"

#include <cmath>
#include <sstream>

#include "engine/display/FramePacer.h"
#include "engine/display/MovieClip.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/Tappable.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"
#include "engine/time/Tween.h"

namespace eng {

// Members are built in the order of their declaration: the runtime takes the clock, and the stage
// is made once the runtime's scope is in place.
HeadlessDriver::HeadlessDriver(double w, double h, uint32_t seed)
    : clock_(std::make_shared<VirtualClock>()),
      runtime_(clock_, seed),
      scope_(runtime_),
      stage_(std::make_shared<Stage>(w, h)) {}

HeadlessDriver::~HeadlessDriver() {
    // The tree goes before the runtime whose timers it may hold.
    stage_->removeChildren();
    stage_.reset();
}

void HeadlessDriver::frame() {
    // The clock moves first, so the frame runs at its new time. The interval is read before the
    // frame, so a rate changed during it counts from the next one.
    clock_->advance(stage_->frameIntervalMs());
    stage_->frame();
    stage_->drawIfChanged();
}

void HeadlessDriver::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void HeadlessDriver::advanceMs(double ms) {
    // Whole frames only: with 40 ms frames, 100 ms takes three and the clock ends 120 ms on. The
    // 1e-9 in the loop keeps a rounding error in the summed times from costing one frame more.
    double end = clock_->nowMs() + ms;
    while (clock_->nowMs() + 1e-9 < end) frame();
}

int HeadlessDriver::advanceMsSkippingRest(double ms) {
    double end = clock_->nowMs() + ms;
    int ran = 0;
    // The window's pacing on the virtual clock: each turn asks whether a frame runs at the next
    // frame time, at which the clock would stand after one frame.
    FramePacer pacer(clock_->nowMs());
    while (clock_->nowMs() + 1e-9 < end) {
        // Read anew each turn, since a frame that ran may have changed the rate.
        const double step = stage_->frameIntervalMs();
        const double at = clock_->nowMs() + step;
        // The clock moves by single frame times in both cases, so that its sums are advanceMs's.
        if (pacer.next(stage_->frameNeed(), at + 1e-9, at, step).kind == FramePacer::Step::Kind::RunFrame) {
            frame();
            pacer.frameRanAt(at, stage_->frameIntervalMs());
            ++ran;
        } else {
            clock_->advance(step);
        }
    }
    return ran;
}

bool HeadlessDriver::idle() const {
    // A last frame that changed something visible counts as movement, so rest is reported only
    // after a frame that changed nothing.
    return !stage_->hasPendingNotices() && !stage_->anyClipPlaying() && runtime_.hasRunningTimers() == false &&
           const_cast<Runtime&>(runtime_).tweens().empty() && !stage_->lastFrameChanged() &&
           !anyEnterFrameListener(*stage_);
}

bool HeadlessDriver::runUntilIdle(int maxFrames) {
    // The frame comes before the question, so at least one runs even on a stage already at rest.
    for (int i = 0; i < maxFrames; ++i) {
        frame();
        if (idle()) return true;
    }
    trace("driver", "still moving after ", maxFrames, " frames");
    return false;
}

void HeadlessDriver::press(double x, double y) {
    stage_->postPointer(PointerAction::Down, x, y);
    frame();
}

void HeadlessDriver::move(double x, double y) {
    stage_->postPointer(PointerAction::Move, x, y);
    frame();
}

void HeadlessDriver::release(double x, double y) {
    stage_->postPointer(PointerAction::Up, x, y);
    frame();
}

void HeadlessDriver::tap(double x, double y) {
    // All three events go into one frame, where press() and release() would take two; the move
    // comes first so that the pointer is at the point when it goes down.
    stage_->postPointer(PointerAction::Move, x, y);
    stage_->postPointer(PointerAction::Down, x, y);
    stage_->postPointer(PointerAction::Up, x, y);
    frame();
}

void HeadlessDriver::wheel(double x, double y, double steps) {
    // postWheel takes no position, so the move must be posted before it.
    stage_->postPointer(PointerAction::Move, x, y);
    stage_->postWheel(steps);
    frame();
}

DisplayObject* HeadlessDriver::findPath(std::string_view path) const { return findByPath(*stage_, path); }

bool HeadlessDriver::reachablePoint(DisplayObject* o, Point& out) { return tapReaches(*stage_, *o, out); }

bool HeadlessDriver::tapPath(std::string_view path) {
    DisplayObject* o = findPath(path);
    if (!o) {
        trace("driver", "tap: nothing at \"", path, "\"");
        return false;
    }
    Point p;
    if (!reachablePoint(o, p)) {
        trace("driver", "tap: \"", path, "\" cannot be reached by the pointer");
        return false;
    }
    tap(p.x, p.y);
    return true;
}

void HeadlessDriver::key(Key k, std::function<void(bool)> onDefault) {
    stage_->postKey(k, std::move(onDefault));
    frame();
}

void HeadlessDriver::keyUp(Key k) {
    stage_->postKeyUp(k);
    frame();
}

void HeadlessDriver::setActive(bool active) {
    stage_->postActivation(active);
    frame();
}

namespace {
const char* kindName(DisplayKind k) {
    switch (k) {
        case DisplayKind::Object: return "object";
        case DisplayKind::Container: return "sprite";
        case DisplayKind::Shape: return "shape";
        case DisplayKind::Clip: return "clip";
        case DisplayKind::Button: return "button";
        case DisplayKind::Text: return "text";
        case DisplayKind::Art: return "art";
        case DisplayKind::Stage: return "stage";
    }
    return "?";
}

// UTF-8: a character is a lead byte and the continuation bytes (10xxxxxx) after it.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
// Counts the bytes that begin a character: "é" is two bytes and one character.
size_t characters(const std::string& t) {
    size_t n = 0;
    for (char c : t) n += !continuation(c);
    return n;
}
std::string firstCharacters(const std::string& t, size_t n) {
    size_t end = 0;
    // Stops at the lead byte of character n + 1, so no character is cut in half: two characters of
    // "aéb" are its first three bytes. A shorter text comes back whole.
    for (size_t seen = 0; end < t.size(); ++end) {
        if (!continuation(t[end]) && seen++ == n) break;
    }
    return t.substr(0, end);
}

void describeInto(std::ostringstream& out, const DisplayObject* o, int depth, int maxDepth) {
    out << std::string(depth * 2, ' ') << kindName(o->kind());
    if (!o->name().empty()) out << " \"" << o->name() << "\"";
    auto num = [](double v) {
        std::ostringstream s;
        s << std::round(v * 100) / 100;
        return s.str();
    };
    if (o->x() != 0 || o->y() != 0) out << " at " << num(o->x()) << "," << num(o->y());
    if (o->alpha() != 1) out << " alpha " << num(o->alpha());
    if (!o->visible()) out << " hidden";
    if (o->kind() == DisplayKind::Clip) {
        auto mc = static_cast<const MovieClip*>(o);
        out << " frame " << mc->currentFrame() << "/" << mc->totalFrames();
        std::string l = mc->currentLabel();
        if (!l.empty()) out << " [" << l << "]";
        // A clip of one frame is not called playing, as it has nowhere to go.
        out << (mc->isPlaying() && mc->totalFrames() > 1 ? " playing" : "");
    }
    if (o->kind() == DisplayKind::Text) {
        std::string t = static_cast<const TextField*>(o)->text();
        // A text of 60 characters stays whole; one of 61 becomes 57 and three dots, 60 again.
        if (characters(t) > 60) t = firstCharacters(t, 57) + "...";
        // Line breaks become spaces, to keep the dump at one line per object.
        for (auto& c : t)
            if (c == '\n') c = ' ';
        out << " \"" << t << "\"";
    }
    out << "\n";
    // The object itself is already written, so a maxDepth of 0 gives its line alone.
    if (depth >= maxDepth) return;
    if (auto c = o->asContainer())
        for (auto& ch : c->children()) describeInto(out, ch.get(), depth + 1, maxDepth);
}
}  // namespace

std::string HeadlessDriver::describe(const DisplayObject* from, int maxDepth) const {
    std::ostringstream out;
    describeInto(out, from ? from : stage_.get(), 0, maxDepth);
    return out.str();
}

}  // namespace eng
