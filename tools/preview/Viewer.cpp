/*
 * Puts one clip on a stage and lets it be played, stepped and reloaded under a status bar and an
 * overlay of outlines. start() turns the pose into a frame and place() creates the object at that
 * frame; act() then changes the clip or the library and ends in refresh(), which rebuilds what is
 * drawn over it. The stale_ flag links them: place() and act() set it, refresh() clears it.
 * start() has to succeed before act() or refresh(), since refresh() dereferences object_.
 */
#include "tools/preview/Viewer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/display/MovieClip.h"

namespace preview {

namespace {
constexpr double kBarHeight = 13;
}

Viewer::Viewer(eng::Stage& stage, std::unique_ptr<eng::ClipLibrary> lib, std::filesystem::path folder,
               std::string clip, std::string lang)
    : stage_(stage), lib_(std::move(lib)), folder_(std::move(folder)), name_(std::move(clip)), lang_(std::move(lang)) {
    // The bar is only built here and joins the stage in start(). On a stage 400 high it sits at y
    // 387 and fills the last 13 units. Its mouse flags are off so that it does not catch input
    // meant for the clip beneath.
    bar_ = std::make_shared<eng::Sprite>();
    bar_->setName("preview-status");
    bar_->setMouseEnabled(false);
    bar_->setMouseChildren(false);
    bar_->graphics().fillRect(0, 0, stage.stageWidth(), kBarHeight, 0x000000, 0.62);
    bar_->setY(stage.stageHeight() - kBarHeight);
    barText_ = std::make_shared<eng::TextField>();
    eng::TextFormat f;
    f.size = 7;
    f.color = 0xf2eee4;
    barText_->setDefaultTextFormat(f);
    barText_->setPosition(4, 1.5);
    barText_->setWidth(stage.stageWidth() - 8);
    barText_->setHeight(kBarHeight - 2);
    bar_->addChild(barText_);
}

Viewer::~Viewer() {
    if (outlines_) stage_.removeChild(outlines_.get());
    if (object_) stage_.removeChild(object_.get());
    stage_.removeChild(bar_.get());
}

eng::MovieClip* Viewer::clip() const {
    // The kind check is what makes the static_cast valid. Callers get null for an object of
    // another kind, and then skip playback and stepping.
    return object_ && object_->kind() == eng::DisplayKind::Clip ? static_cast<eng::MovieClip*>(object_.get())
                                                                 : nullptr;
}

bool Viewer::start(const Pose& pose, std::string& why) {
    if (!lib_->has(name_)) {
        why = "no clip named " + name_ + " in the content folder";
        return false;
    }
    // The pose is resolved on a throwaway copy, so a bad frame or label fails before anything is
    // put on the stage.
    auto probe = lib_->create(name_);
    int frame = 0;
    if (!resolvePose(*probe, name_, pose, frame, why)) return false;
    probe.reset();
    // A frame still at 0 means the pose chose none, so the clip's rest frame is used.
    if (frame == 0) frame = restFrame(*lib_, name_);
    place(frame, false);
    // place() has already applied the language with false as its last argument; here it is true
    // only when the pose names neither a frame nor a label.
    applyLanguage(*object_, lang_, pose.frame == 0 && pose.label.empty());
    stage_.addChild(bar_);
    refresh();
    return true;
}

void Viewer::place(int frame, bool playing) {
    // These entries were surveyed from the object about to be replaced, so they go first.
    named_.clear();
    if (object_) stage_.removeChild(object_.get());
    object_ = lib_->create(name_);
    // Index 0 keeps a new object beneath the bar and the outlines.
    stage_.addChildAt(object_, 0);
    if (auto* c = clip()) {
        // The clamp matters after a reload that shortened the clip: frame 30 of a clip that now
        // has 20 becomes 20.
        c->gotoAndStop(std::clamp(frame, 1, c->totalFrames()));
        if (playing) c->play();
    }
    applyLanguage(*object_, lang_, false);
    stale_ = true;
}

void Viewer::act(Action a) {
    eng::MovieClip* c = clip();
    switch (a) {
        case Action::PlayPause:
            if (c) c->isPlaying() ? c->stop() : c->play();
            break;
        case Action::Next:
            if (c) c->stop(), c->nextFrame();
            break;
        case Action::Previous:
            if (c) c->stop(), c->prevFrame();
            break;
        case Action::First:
            if (c) c->gotoAndStop(1);
            break;
        case Action::NextLabel:
            if (c && !c->labels().empty()) {
                // Sorting a copy by frame lets the search take the first label strictly after the
                // current frame. With labels at 1, 10 and 20, frame 10 leads to 20, and frame 20
                // finds none and wraps to 1.
                auto labels = c->labels();
                std::stable_sort(labels.begin(), labels.end(), [](auto& x, auto& y) { return x.second < y.second; });
                auto next = std::find_if(labels.begin(), labels.end(),
                                         [&](auto& l) { return l.second > c->currentFrame(); });
                c->gotoAndStop((next == labels.end() ? labels.front() : *next).first);
            }
            break;
        case Action::ToggleOutlines: showOutlines_ = !showOutlines_; break;
        case Action::Reload: {
            auto t0 = std::chrono::steady_clock::now();
            auto fresh = loadContent(folder_);
            if (!fresh->has(name_)) {
                note_ = "reload: " + name_ + " is gone from the content folder; still showing the old one";
            } else {
                // Frame and play state are read now because c dangles once object_ is released
                // below.
                int frame = c ? c->currentFrame() : 1;
                bool playing = c && c->isPlaying();
                // Counted before fresh is moved into lib_, after which it is null.
                size_t problems = fresh->problems().size();
                named_.clear();
                if (outlines_) stage_.removeChild(outlines_.get()), outlines_.reset();
                if (object_) stage_.removeChild(object_.get()), object_.reset();
                lib_ = std::move(fresh);
                // Runs when the old object and outlines are off the stage and the new object is
                // not yet created, so a cache emptied here is refilled from the new content.
                if (onReload) onReload();
                place(frame, playing);
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                char buf[96];
                std::snprintf(buf, sizeof buf, "reloaded in %.0f ms", ms);
                note_ = buf;
                if (problems) note_ += ", " + std::to_string(problems) + " problem(s): see the terminal";
            }
            std::printf("preview: %s\n", note_.c_str());
            std::fflush(stdout);
            break;
        }
    }
    stale_ = true;
    refresh();
}

std::string Viewer::status() const {
    std::string s = name_;
    if (auto* c = clip()) {
        s += "   frame " + std::to_string(c->currentFrame()) + "/" + std::to_string(c->totalFrames());
        std::string label = c->currentLabel();
        s += "   " + (label.empty() ? std::string("(no label)") : label);
        s += c->isPlaying() ? "   playing" : "   paused";
    }
    if (!lang_.empty()) s += "   " + lang_;
    s += note_.empty() ? "" : "   \u00b7 " + note_;
    s += "      space play \u00b7 \u2190 \u2192 step \u00b7 home \u00b7 L label \u00b7 H outlines \u00b7 R reload \u00b7 Esc";
    return s;
}

void Viewer::refresh() {
    eng::MovieClip* c = clip();
    int frame = c ? c->currentFrame() : 0;
    // Inner clips can move while the outer frame number stays the same, so comparing frames alone
    // would leave the outlines behind.
    bool moving = stage_.anyClipPlaying();
    if (stale_ || moving || frame != shownFrame_) {
        if (outlines_) stage_.removeChild(outlines_.get()), outlines_.reset();
        named_ = survey(*lib_, name_, *object_);
        if (showOutlines_) {
            outlines_ = makeOverlay(named_, 1);
            // One above the object puts the outlines over the clip but still below the bar.
            stage_.addChildAt(outlines_, stage_.getChildIndex(object_.get()) + 1);
        }
        shownFrame_ = frame;
        stale_ = false;
    }
    std::string s = status();
    if (barText_->text() != s) barText_->setText(s);
}

}  // namespace preview
