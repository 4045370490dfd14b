#include "game/utils/Effects.h"

#include <memory>
#include <vector>

#include "engine/services/Audio.h"
#include "engine/services/Services.h"
#include "game/utils/SoundManager.h"
#include "game/utils/SoundSource.h"
#include "game/utils/SoundType.h"

namespace game {

namespace {

// Every short sound playing now, as one source of the sound manager: its volume is the master
// volume applied to it, given at once to every channel.
class EffectChannels final : public SoundSource {
public:
    double soundVolume() const override { return volume_; }
    void setSoundVolume(double v) override {
        volume_ = eng::clampVolume(v);
        prune();
        for (auto& c : playing_) c->setVolume(volume_);
    }
    std::string soundKind() const override { return SoundType::SOUND_CHANNEL; }

    void play(const std::string& name) {
        prune();
        playing_.push_back(eng::services().audio->load(name)->play(0, volume_));
    }

private:
    // Ended sounds go; and past a few at once the oldest is let go (it has long ended, or plays
    // on by itself), so that a backend whose sounds never end holds no more than that.
    static constexpr size_t kMostAtOnce = 16;
    void prune() {
        std::erase_if(playing_, [](const std::shared_ptr<eng::SoundChannel>& c) { return !c || !c->playing(); });
        if (playing_.size() >= kMostAtOnce) playing_.erase(playing_.begin(), playing_.end() - (kMostAtOnce - 1));
    }
    double volume_ = 1;
    std::vector<std::shared_ptr<eng::SoundChannel>> playing_;
};

// Registered under the master volume the first time a sound plays after the sound manager
// was (re)made, so that it follows the master from then on. One per thread, like the sound
// manager it belongs to.
std::shared_ptr<EffectChannels> channels() {
    static thread_local auto bus = std::make_shared<EffectChannels>();
    auto& sm = SoundManager::getInstance();
    auto item = sm.getSoundById(kEffectsSoundId);
    if (!item || item->getRef() != bus) {
        sm.registerSound(bus, kEffectsSoundId, false, false, 1, "application");
        if (auto mine = sm.getSoundById(kEffectsSoundId)) sm.update(mine);
    }
    return bus;
}

}  // namespace

void playEffect(const std::string& name) { channels()->play(name); }

}  // namespace game
