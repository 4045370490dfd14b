/*
 * Gives a looping sound the shape of a two-frame clip, so that going to frame 2 is what starts the
 * audio.
 */
#include "game/utils/MusicClip.h"

#include "engine/services/Services.h"
#include "game/utils/SoundType.h"

namespace game {

namespace {
std::shared_ptr<const eng::Timeline> musicTimeline() {
    static auto t = [] {
        auto tl = std::make_shared<eng::Timeline>();
        tl->name = "MusicClip";
        tl->totalFrames = 2;
        // Both frames stop, so the clip never runs on from waiting to playing by itself.
        tl->addAction(1, {eng::FrameAction::Stop, {}});
        tl->addAction(2, {eng::FrameAction::Stop, {}});
        return tl;
    }();
    return t;
}
}  // namespace

MusicClip::MusicClip(std::string name) : eng::MovieClip(musicTimeline()), name_(std::move(name)) {
    setClassName(name_);
}

std::string MusicClip::soundKind() const { return SoundType::DISPLAY_OBJECT; }

void MusicClip::setSoundVolume(double v) {
    // Kept even without a channel, because the loop later starts at this volume.
    volume_ = eng::clampVolume(v);
    if (channel_) channel_->setVolume(volume_);
}

void MusicClip::playFromSecondFrame() {
    gotoAndPlay(2);
    // A second call must not lay another loop over the first.
    if (channel_) return;
    asset_ = eng::services().audio->load(name_);
    channel_ = asset_->play(eng::SoundAsset::kLoopForever, volume_);
}

}  // namespace game
