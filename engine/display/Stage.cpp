#include "engine/display/Stage.h"

#include <algorithm>

#include "engine/display/MovieClip.h"
#include "engine/time/Tween.h"

namespace eng {

namespace {
void collectPlaying(const DisplayObjectPtr& o, std::vector<std::weak_ptr<MovieClip>>& out) {
    if (o->kind() == DisplayKind::Clip) {
        auto mc = std::static_pointer_cast<MovieClip>(o);
        if (mc->isPlaying()) out.push_back(mc);
    }
    if (auto c = o->asContainer())
        for (auto& ch : c->children()) collectPlaying(ch, out);
}

bool anyPlaying(const DisplayObject* o) {
    if (o->kind() == DisplayKind::Clip && static_cast<const MovieClip*>(o)->isPlaying() &&
        static_cast<const MovieClip*>(o)->totalFrames() > 1)
        return true;
    if (auto c = o->asContainer())
        for (auto& ch : c->children())
            if (anyPlaying(ch.get())) return true;
    return false;
}
}  // namespace

Stage::Stage(double width, double height) : width_(width), height_(height) { setStageInternal(this); }

Stage::~Stage() { setStageInternal(nullptr); }

void Stage::setFrameRate(double fps) { fps_ = std::clamp(fps, 0.001, 1000.0); }

void Stage::postPointer(PointerAction action, double x, double y) {
    notices_.push_back({[this, action, x, y] { handlePointer(action, x, y); }});
}

void Stage::postKey(Key key, std::function<void(bool)> onDefault) {
    notices_.push_back({[this, key, onDefault = std::move(onDefault)] {
        KeyEvent e(events::KEY_DOWN, key);
        dispatchEvent(e);
        if (onDefault) onDefault(e.defaultPrevented());
    }});
}

void Stage::postActivation(bool active) {
    notices_.push_back({[this, active] {
        Event e(active ? events::ACTIVATE : events::DEACTIVATE);
        dispatchEvent(e);
    }});
}

void Stage::post(std::function<void()> work) { notices_.push_back({std::move(work)}); }

int Stage::addFrameSource(std::function<void()> poll) {
    sources_.emplace_back(nextSource_, std::move(poll));
    return nextSource_++;
}

void Stage::removeFrameSource(int id) {
    for (auto& s : sources_)
        if (s.first == id) s.second = nullptr;
}

void Stage::processNotices() {
    Runtime& rt = Runtime::current();
    FramePhase before = rt.phase();
    rt.setPhase(FramePhase::Notices);
    // Notices posted while these run wait for the next frame.
    size_t n = notices_.size();
    for (size_t i = 0; i < n && !notices_.empty(); ++i) {
        auto work = std::move(notices_.front().run);
        notices_.pop_front();
        if (work) work();
    }
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].second) {
            auto poll = sources_[i].second;  // the source may remove itself
            poll();
        }
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](auto& s) { return !s.second; }),
                   sources_.end());
    rt.fireDueTimers();
    rt.setPhase(before);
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
    std::vector<std::weak_ptr<MovieClip>> playing;
    for (auto& ch : children_) collectPlaying(ch, playing);
    for (auto& w : playing) {
        auto mc = w.lock();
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

    // 4. drawing, only when something visible changed
    rt.setPhase(FramePhase::Draw);
    lastFrameChanged_ = dirty_;
    bool needDraw = dirty_ || dirtyBefore;
    if (renderer_ && needDraw) {
        renderer_->render(*this);
        ++draws_;
    }
    dirty_ = false;
    rt.setPhase(FramePhase::Idle);
}

bool Stage::anyClipPlaying() const { return anyPlaying(this); }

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
