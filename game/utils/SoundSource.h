#pragma once
// Something whose volume the sound manager sets: the application root (the master volume), a
// music clip, a stream or a playing channel.
#include <string>

namespace game {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual double soundVolume() const = 0;
    virtual void setSoundVolume(double v) = 0;
    // One of the SoundType values, or empty for another kind of source.
    virtual std::string soundKind() const = 0;
    // For clips: whether it still waits on frame 1, and starting it from frame 2.
    virtual bool isClip() const { return false; }
    virtual bool onFirstFrame() const { return false; }
    virtual void playFromSecondFrame() {}
};

}  // namespace game
