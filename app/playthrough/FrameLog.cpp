/*
 * Writes the timing record of a playthrough to a stream the caller owns. The stage calls
 * frameBegan() as a frame starts; between frames the hand calls looked(), and pressed() at a tap.
 * looked() keeps the stage's latest need, from which the next frame's base is worked out, so a
 * skipped look leaves an old need in force.
 */
#include "app/playthrough/FrameLog.h"

#include <sys/resource.h>

#include <algorithm>

#include "engine/time/Runtime.h"
#include "game/managers/SceneManager.h"
#include "game/movies/Movie.h"

namespace play {

namespace {
double wallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
}  // namespace

FrameLog::FrameLog(std::ostream& out, eng::Stage& stage) : out_(out), stage_(stage) {
    // Default formatting keeps six digits, too few for a large clock reading.
    out_.setf(std::ios::fixed);
    out_.precision(2);
    out_ << "R " << stage_.frameIntervalMs() << '\n';
    // Polled at the start of every frame; it never asks for one.
    source_ = stage_.addFrameSource([this] { frameBegan(); }, [] { return false; });
}

FrameLog::~FrameLog() {
    // The source's callback holds this object, so it must go first.
    stage_.removeFrameSource(source_);
    out_.flush();
}

void FrameLog::screenFields() {
    auto& scenes = game::SceneManager::getInstance();
    auto id = scenes.currentSceneId();
    out_ << ' ' << (id ? *id : "LoadScene") << ' ' << (scenes.changing() ? 1 : 0) << ' '
         << (std::dynamic_pointer_cast<game::Movie>(scenes.inScene()) ? 1 : 0);
}

void FrameLog::looked() {
    const double clock = eng::Runtime::current().nowMs();
    const double now = wallMs();
    need_ = stage_.frameNeed();
    // From the runtime's clock to the wall's: at clock 5000 and wall 80000, a need at 5100 falls
    // at 80100.
    needAtWall_ = now + std::max(0.0, need_.atMs - clock);
    if (need_.kind == eng::Stage::FrameNeed::Kind::Rest && now - lastLine_ >= 250) {
        out_ << "L " << now << ' ' << cpuMs();
        screenFields();
        out_ << '\n';
        lastLine_ = now;
    }
}

void FrameLog::pressed() {
    tap_ = wallMs();
    out_ << "T " << tap_ << ' ' << cpuMs() << '\n';
    lastLine_ = tap_;
}

void FrameLog::frameBegan() {
    const double now = wallMs();
    const double interval = stage_.frameIntervalMs();
    double base = -1;
    using Kind = eng::Stage::FrameNeed::Kind;
    // Only the first frame after a tap counts from it, as lastFrame_ then passes tap_. A timer due
    // at 80100 with interval 40 gives 80060, or the last frame if later.
    if (tap_ > lastFrame_) base = tap_;
    else if (lastFrame_ < 0) base = now;
    else if (need_.kind == Kind::EveryFrame) base = lastFrame_;
    else if (need_.kind == Kind::AtTime) base = std::max(lastFrame_, needAtWall_ - interval);
    out_ << "F " << now << ' ' << cpuMs() << ' ' << base;
    screenFields();
    out_ << '\n';
    lastFrame_ = lastLine_ = now;
}

}  // namespace play
