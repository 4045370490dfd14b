#include "engine/display/Stage.h"

#include <algorithm>

#include "engine/display/MovieClip.h"
#include "engine/time/Tween.h"

namespace eng {


Stage::Stage(double width, double height) : width_(width), height_(height) { setStageInternal(this); }

Stage::~Stage() {
    // The clips go with the tree; none of them may reach back into the registry.
    for (MovieClip* c : clips_)
        if (c) c->registry_ = nullptr;
    clips_.clear();
    setStageInternal(nullptr);
}

void Stage::setFrameRate(double fps) { fps_ = std::clamp(fps, 0.001, 1000.0); }

void Stage::postPointer(PointerAction action, double x, double y) {
    Notice n;
    n.kind = Notice::Pointer, n.action = action, n.x = x, n.y = y;
    notices_.push_back(std::move(n));
}

void Stage::postWheel(double steps) {
    post([this, steps] {
        auto target = targetPtrAt(pointer_);
        WheelEvent e(pointer_.x, pointer_.y, steps);
        (target ? target.get() : this)->dispatchEvent(e);
    });
}

void Stage::postKey(Key key, std::function<void(bool)> onDefault) {
    post([this, key, onDefault = std::move(onDefault)] {
        KeyEvent e(events::KEY_DOWN, key);
        dispatchEvent(e);
        if (onDefault) onDefault(e.defaultPrevented());
    });
}

void Stage::postKeyUp(Key key) {
    post([this, key] {
        KeyEvent e(events::KEY_UP, key);
        dispatchEvent(e);
    });
}

void Stage::postActivation(bool active) {
    post([this, active] {
        Event e(active ? events::ACTIVATE : events::DEACTIVATE);
        dispatchEvent(e);
    });
}

void Stage::post(std::function<void()> work) {
    Notice n;
    n.run = std::move(work);
    notices_.push_back(std::move(n));
}

int Stage::addFrameSource(std::function<void()> poll, std::function<bool()> needsTicking) {
    sources_.push_back(std::make_unique<Source>(Source{nextSource_, std::move(poll), std::move(needsTicking)}));
    return nextSource_++;
}

bool Stage::sourcesNeedTicking() const {
    for (const auto& s : sources_)
        if (!s->removed && (!s->needsTicking || s->needsTicking())) return true;
    return false;
}

Stage::FrameNeed Stage::frameNeed() const {
    Runtime& rt = Runtime::current();
    // Anything that a frame would do, or that it would draw, needs the next frame.
    if (!notices_.empty() || dirty_ || (renderer_ && drawPending_) || anyClipPlaying() ||
        !rt.tweens().empty() || anyEnterFrameListener(*this) || sourcesNeedTicking())
        return {FrameNeed::Kind::EveryFrame, 0};
    double at = rt.nextTimerDueMs();
    if (at >= 0) return {FrameNeed::Kind::AtTime, at};
    return {FrameNeed::Kind::Rest, 0};
}

void Stage::removeFrameSource(int id) {
    for (auto& s : sources_)
        if (s->id == id) s->removed = true;
    // A source removed while the sources are polled (perhaps by itself) goes after the poll.
    if (!pollingSources_)
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](auto& s) { return s->removed; }),
                       sources_.end());
}

void Stage::processNotices() {
    Runtime& rt = Runtime::current();
    FramePhase before = rt.phase();
    rt.setPhase(FramePhase::Notices);
    // Notices posted while these run wait for the next frame. The two buffers keep their room,
    // so serving notices allocates nothing once they have grown.
    if (serving_.empty() && !notices_.empty()) {
        serving_.swap(notices_);
        for (size_t i = 0; i < serving_.size(); ++i) {
            Notice& n = serving_[i];
            if (n.kind == Notice::Pointer) handlePointer(n.action, n.x, n.y);
            else if (n.run) n.run();
        }
        serving_.clear();
    }
    if (!pollingSources_) {
        pollingSources_ = true;
        // Sources added during the poll wait for the next frame; each is called where it is
        // stored, never copied.
        const size_t n = sources_.size();
        bool removed = false;
        for (size_t i = 0; i < n; ++i) {
            Source* src = sources_[i].get();
            if (!src->removed) src->poll();
            removed |= src->removed;
        }
        pollingSources_ = false;
        if (removed)
            sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](auto& s) { return s->removed; }),
                           sources_.end());
    }
    rt.fireDueTimers();
    rt.setPhase(before);
}

void Stage::clipJoined(MovieClip& clip) {
    clip.registry_ = this;
    clip.slot_ = clips_.size();
    // A clip joining anywhere but after all the others needs the order put right.
    if (!clips_.empty()) clipOrderStale_ = true;
    clips_.push_back(&clip);
}

void Stage::clipLeft(MovieClip& clip) {
    if (clip.slot_ < clips_.size() && clips_[clip.slot_] == &clip) clips_[clip.slot_] = nullptr;
    clip.registry_ = nullptr;
    compactClips_ = true;
}

void Stage::collectClips(DisplayObject& o) {
    if (o.kind() == DisplayKind::Clip) {
        auto& mc = static_cast<MovieClip&>(o);
        if (mc.wantsAdvance()) {
            mc.registry_ = this;
            mc.slot_ = clips_.size();
            clips_.push_back(&mc);
        }
    }
    if (auto c = o.asContainer())
        for (auto& ch : c->children()) collectClips(*ch);
}

void Stage::putClipsInOrder() {
    if (clipOrderStale_) {
        for (MovieClip* c : clips_)
            if (c) c->registry_ = nullptr;
        clips_.clear();  // keeps its room
        for (auto& ch : children_) collectClips(*ch);
        ++orderWalks_;
    } else if (compactClips_) {
        size_t out = 0;
        for (MovieClip* c : clips_) {
            if (!c) continue;
            if (!c->wantsAdvance()) {
                c->registry_ = nullptr;
                continue;
            }
            c->slot_ = out;
            clips_[out++] = c;
        }
        clips_.resize(out);
    }
    clipOrderStale_ = compactClips_ = false;
}

void Stage::frame() {
    Runtime& rt = Runtime::current();
    rt.beginFrame();
    ++frames_;
    auto keepStage = std::static_pointer_cast<Stage>(weak_from_this().lock());  // a listener may drop the stage
    bool dirtyBefore = dirty_;
    dirty_ = false;

    // 1. notices, frame sources, timers
    processNotices();

    // 2. clips, in display order, parents before children
    rt.setPhase(FramePhase::Advance);
    putClipsInOrder();
    // By index: a clip that leaves turns its entry null where it stands; clips that join during
    // the walk go at the end, after n, and wait for the next frame.
    const size_t n = clips_.size();
    for (size_t i = 0; i < n; ++i) {
        MovieClip* mc = clips_[i];
        if (!mc || mc->stage() != this) continue;  // removed during the walk
        mc->advance();
    }

    // 3. enter-frame listeners of objects on the stage, then tweens
    rt.setPhase(FramePhase::EnterFrame);
    forEachEnterFrameListener([this](DisplayObject& o) {
        if (o.stage() != this || !o.hasEventListener(events::ENTER_FRAME)) return;
        Event e(events::ENTER_FRAME);
        o.dispatchEvent(e);  // keeps the object alive while its listeners run
    });
    rt.tweens().step();

    lastFrameChanged_ = dirty_;
    if (dirty_ || dirtyBefore) drawPending_ = true;
    dirty_ = false;
    rt.setPhase(FramePhase::Idle);
}

bool Stage::drawIfChanged() {
    if (!renderer_ || !(drawPending_ || dirty_)) return false;
    Runtime& rt = Runtime::current();
    rt.setPhase(FramePhase::Draw);
    renderer_->render(*this);
    ++draws_;
    dirty_ = false;
    drawPending_ = renderer_->drawAgain();  // the still picture follows in the next frame
    rt.setPhase(FramePhase::Idle);
    return true;
}

bool Stage::anyClipPlaying() const {
    for (MovieClip* c : clips_)
        if (c && c->wantsAdvance()) return true;
    return false;
}

DisplayObjectPtr Stage::targetPtrAt(Point p) {
    HitResult r = hitTarget(p);
    DisplayObject* t = r.target ? r.target : this;
    auto ptr = t->weak_from_this().lock();
    return ptr;
}

DisplayObject* Stage::targetAt(Point p) {
    HitResult r = hitTarget(p);
    return r.target ? r.target : this;
}

void Stage::sendPointer(const DisplayObjectPtr& target, const char* type) {
    DisplayObject* t = target ? target.get() : this;
    PointerEvent e(type, pointer_.x, pointer_.y, true);
    t->dispatchEvent(e);
}

void Stage::updateHover(DisplayObjectPtr target) {
    auto old = hover_.lock();
    if (old == target) return;
    hover_ = target;
    // The ancestor chains, deepest first.
    auto chain = [](const DisplayObjectPtr& o) {
        std::vector<DisplayObjectPtr> c;
        for (DisplayObject* p = o.get(); p; p = p->parent())
            if (auto sp = p->weak_from_this().lock()) c.push_back(sp);
        return c;
    };
    auto oldChain = old ? chain(old) : std::vector<DisplayObjectPtr>{};
    auto newChain = target ? chain(target) : std::vector<DisplayObjectPtr>{};
    auto in = [](const std::vector<DisplayObjectPtr>& v, const DisplayObjectPtr& o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    if (old && old->stage() == this) {
        sendPointer(old, events::MOUSE_OUT);
        for (auto& o : oldChain)
            if (!in(newChain, o) && o->stage() == this) {
                PointerEvent e(events::ROLL_OUT, pointer_.x, pointer_.y, false);
                o->dispatchEvent(e);
            }
    }
    if (target) {
        sendPointer(target, events::MOUSE_OVER);
        for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
            if (!in(oldChain, *it) && (*it)->stage() == this) {
                PointerEvent e(events::ROLL_OVER, pointer_.x, pointer_.y, false);
                (*it)->dispatchEvent(e);
            }
    }
}

void Stage::handlePointer(PointerAction action, double x, double y) {
    pointer_ = {x, y};
    auto target = targetPtrAt(pointer_);
    switch (action) {
        case PointerAction::Move:
            updateHover(target);
            sendPointer(target, events::MOUSE_MOVE);
            break;
        case PointerAction::Down:
            updateHover(target);
            pointerDown_ = true;
            pressed_ = target;
            sendPointer(target, events::MOUSE_DOWN);
            break;
        case PointerAction::Up: {
            pointerDown_ = false;
            auto pressed = pressed_.lock();
            pressed_.reset();
            sendPointer(target, events::MOUSE_UP);
            // A click needs the press and the release on the same object, still on the stage.
            if (pressed && pressed == target && target->stage() == this) sendPointer(target, events::CLICK);
            updateHover(targetPtrAt(pointer_));
            break;
        }
    }
}

}  // namespace eng
