/*
 * Keeps a flat list of sound items, found by id, whose weak parent links form the volume
 * hierarchy. An item's own volume is stored apart from what its source receives, which is that
 * volume scaled by the parent's source. Registering, fading and cross-fading all go through
 * update, which pushes the result to the source and to the items directly under it. Fades run as
 * tweens keyed by the item, so a new fade, a removal or a reset first kills the running one.
 */
#include "game/utils/SoundManager.h"

#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"
#include "game/utils/SoundType.h"

namespace game {

void SoundManager::reset() {
    // Looks at the slot directly, so a reset creates no instance. The fades must go first, since
    // their update callbacks hold a bare pointer to this manager.
    if (slot())
        for (auto& item : slot()->sounds_) eng::Runtime::current().tweens().killTweensOf(item.get());
    slot().reset();
}

std::shared_ptr<SoundItem> SoundManager::getSoundById(const std::string& id) const {
    for (auto& s : sounds_)
        if (s->getId() == id) return s;
    return nullptr;
}

bool SoundManager::removeSoundById(const std::string& id) {
    for (auto it = sounds_.begin(); it != sounds_.end(); ++it)
        if ((*it)->getId() == id) {
            // Music is never stopped: a sound that others play under stays, or they would lose
            // the volume they follow (the master above all).
            for (auto& child : sounds_)
                if (child->getParent() == *it) {
                    eng::trace("sound", "\"", id, "\" is not removed: \"", child->getId(), "\" plays under it");
                    return false;
                }
            eng::Runtime::current().tweens().killTweensOf(it->get());
            sounds_.erase(it);
            return true;
        }
    return false;
}

void SoundManager::registerSound(std::shared_ptr<SoundSource> source, const std::string& id, bool autoPlay,
                                 bool muted, double volume, const std::string& parentId) {
    if (!source) return;
    // The kind, and a default parent for streams and channels.
    std::string kind = source->soundKind();
    std::shared_ptr<SoundItem> parent;
    if (kind == SoundType::NET_STREAM || kind == SoundType::SOUND_CHANNEL) parent = getSoundById("application");
    // A named parent replaces the default even when its id is not registered; the item then has no
    // parent.
    if (!parentId.empty()) parent = getSoundById(parentId);

    source->setSoundVolume(muted ? 0 : volume);
    if (autoPlay && source->isClip()) source->playFromSecondFrame();

    if (auto existing = getSoundById(id)) {
        // Only the source changes; its volumes and parent stay, and nothing is applied.
        existing->setRef(source);
        return;
    }
    auto item = std::make_shared<SoundItem>();
    item->setId(id);
    item->setRef(source);
    item->setType(kind);
    item->setOwnST(source->soundVolume());
    item->setParent(parent);
    // The full-scale volume is kept even when muted: registered muted at 0.6, an item has own
    // volume 0, and a later fade to 1 rises to 0.6.
    item->setSuperVolume(volume);
    update(item);
    sounds_.push_back(item);
}

double SoundManager::appliedVolume(const std::shared_ptr<SoundItem>& item) const {
    if (!item) return 0;
    auto parent = item->getParent();
    if (!parent) return item->getOwnST();
    auto pref = parent->getRef();
    // The parent's source already carries its own parent's scaling, so one step up is enough: a
    // parent source at 0.5 and an own volume of 0.8 give 0.4. A parent whose source is gone counts
    // as 1.
    double pv = pref ? pref->soundVolume() : 1;
    return pv * item->getOwnST();
}

void SoundManager::update(const std::shared_ptr<SoundItem>& item, std::optional<double> volume) {
    if (!item) return;
    if (volume) item->setOwnST(*volume);
    double applied = appliedVolume(item);
    if (auto ref = item->getRef()) ref->setSoundVolume(applied);
    // Only the level directly below is refreshed.
    for (auto& child : sounds_) {
        if (child->getParent() != item) continue;
        if (auto cref = child->getRef()) cref->setSoundVolume(applied * child->getOwnST());
    }
}

void SoundManager::fade(const std::string& id, double from, double to, FadeOptions options) {
    auto item = getSoundById(id);
    if (!item) return;
    if (auto ref = item->getRef(); ref && ref->isClip() && ref->onFirstFrame()) ref->playFromSecondFrame();
    // A start of -1 means the present own volume, so a fade that interrupts another carries on
    // without a jump.
    double start = from == -1 ? item->getOwnST() : from;
    double target = to * item->getSuperVolume();
    double time = options.time.value_or(2.0);
    std::string easing = options.transition.value_or("linear");

    auto& tweens = eng::Runtime::current().tweens();
    tweens.killTweensOf(item.get());  // a running fade stops where it stands
    item->setOwnST(start);
    // The tween animates a volume of its own; every step becomes the item's own volume.
    auto volume = std::make_shared<double>(start);
    std::weak_ptr<SoundItem> weak = item;
    eng::TweenSpec spec;
    spec.get = [volume] { return *volume; };
    spec.set = [volume](double v) { *volume = v; };
    spec.to = target;
    spec.seconds = time;
    spec.easing = easing;
    spec.onUpdate = [this, weak, volume] {
        if (auto it = weak.lock()) update(it, *volume);
    };
    tweens.to(item, std::move(spec));
    // Applies the start volume now instead of waiting for the tween's first step.
    update(item, start);
}

void SoundManager::cross(const std::string& id, std::optional<std::string> fromId, FadeOptions options) {
    std::string from = fromId.value_or(currentId);
    if (id == from) {
        fade(id, -1, 1, options);
        return;
    }
    fade(id, -1, 1, options);
    // An unregistered id makes fade return at once, so with no known outgoing sound this is a
    // plain fade-in.
    fade(from, -1, 0, options);
    currentId = id;
}

}  // namespace game
