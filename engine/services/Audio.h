#pragma once
// Audio: loaded sounds, playing channels and the global volume.
//
// A channel's audible volume is its own volume times the global volume. Any
// number of channels may play at once, looping ones included (the game
// cross-fades two music loops). Fades are the game's business: it animates
// channel volumes frame by frame; the service only applies them.
//
// Sounds are found by name as <content>/sound/<name>.ogg. A missing or broken
// file answers a silent asset (and a trace line), so callers never check.
#include <algorithm>
#include <memory>
#include <string_view>

namespace eng {

// Clamps a volume into 0..1; anything that is not a number counts as silence.
inline double clampVolume(double v) {
    if (!(v > 0.0)) return 0.0;  // also catches NaN
    return std::min(v, 1.0);
}

// One playing instance of a sound. Dropping the object does not stop the
// sound (fire and forget); once the instance has ended or been stopped, the
// object controls nothing any more, even when the backend reuses its slot.
class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    virtual void setVolume(double volume) = 0;  // 0..1, clamped
    virtual double volume() const = 0;          // own volume, before the global one
    virtual void stop() = 0;
    virtual bool playing() const = 0;
};

// A loaded sound; it may be played many times, also at once.
class SoundAsset {
public:
    static constexpr int kLoopForever = -1;

    virtual ~SoundAsset() = default;
    // loops = 0 plays once, n > 0 plays n + 1 times, -1 loops until stopped.
    // The channel starts at the given volume, so a muted start is never heard.
    virtual std::shared_ptr<SoundChannel> play(int loops = 0, double volume = 1.0) = 0;
    virtual int durationMs() const = 0;  // one pass; 0 when unknown or silent
};

class AudioService {
public:
    virtual ~AudioService() = default;
    virtual std::shared_ptr<SoundAsset> load(std::string_view name) = 0;
    virtual void setGlobalVolume(double volume) = 0;  // 0..1, clamped; applies to playing channels at once
    virtual double globalVolume() const = 0;
    virtual void update() = 0;  // once per frame, on the frame thread
    // Whether the next update has work (a sound ended since the last one). A backend whose
    // sounds end on a thread of their own wakes the frame loop when they do (wakeFrameLoop),
    // so that a resting game gets its update without polling for it.
    virtual bool needsUpdate() const = 0;
};

// Stand-ins a backend answers when it has nothing to play: a missing file, no
// audio device. The channel keeps its volume and counts as playing until stopped.
class SilentSoundChannel final : public SoundChannel {
public:
    explicit SilentSoundChannel(double volume = 1.0) : volume_(clampVolume(volume)) {}
    void setVolume(double volume) override { volume_ = clampVolume(volume); }
    double volume() const override { return volume_; }
    void stop() override { playing_ = false; }
    bool playing() const override { return playing_; }

private:
    double volume_;
    bool playing_ = true;
};

class SilentSoundAsset final : public SoundAsset {
public:
    explicit SilentSoundAsset(int durationMs = 0) : durationMs_(durationMs) {}
    std::shared_ptr<SoundChannel> play(int = 0, double volume = 1.0) override {
        return std::make_shared<SilentSoundChannel>(volume);
    }
    int durationMs() const override { return durationMs_; }

private:
    int durationMs_;
};

// True for names a sound may have: letters, digits, '_' and '-' (no paths).
inline bool isValidSoundName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace eng
