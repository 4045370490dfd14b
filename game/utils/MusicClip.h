#pragma once
// A music loop as a clip: it waits silently on frame 1 until its first fade sends it to frame 2,
// where its loop starts; from then on it plays, and only its volume changes.
#include <memory>
#include <string>

#include "engine/display/MovieClip.h"
#include "engine/services/Audio.h"
#include "game/utils/SoundSource.h"

namespace game {

class MusicClip : public eng::MovieClip, public SoundSource {
public:
    // name: the sound file's name ("StartSound").
    explicit MusicClip(std::string name);

    double soundVolume() const override { return volume_; }
    void setSoundVolume(double v) override;
    std::string soundKind() const override;
    bool isClip() const override { return true; }
    bool onFirstFrame() const override { return currentFrame() == 1; }
    void playFromSecondFrame() override;

    const std::string& soundName() const { return name_; }
    bool started() const { return channel_ != nullptr; }

private:
    std::string name_;
    double volume_ = 1;
    std::shared_ptr<eng::SoundAsset> asset_;
    std::shared_ptr<eng::SoundChannel> channel_;
};

}  // namespace game
