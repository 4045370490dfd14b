#pragma once
// Audio through SDL2_mixer. Every sound is a decoded chunk played on a mixer
// channel of its own, so any number of loops sound at once. Without an audio
// device (headless machines, CI) the service answers silent sounds.
// update() lets go of the chunks of sounds that have ended; it has work only
// after the mixer said that one ended, which also wakes a resting frame loop.
// SDL_mixer's channels are global: keep one service at a time.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/services/Audio.h"

namespace eng {

struct SdlMixer;

class SdlAudioService final : public AudioService {
public:
    // contentDir holds sound/<name>.ogg. Opens the audio device at once.
    explicit SdlAudioService(std::string contentDir);
    ~SdlAudioService() override;
    SdlAudioService(const SdlAudioService&) = delete;
    SdlAudioService& operator=(const SdlAudioService&) = delete;

    std::shared_ptr<SoundAsset> load(std::string_view name) override;
    void setGlobalVolume(double volume) override;
    double globalVolume() const override;
    void update() override;
    // A sound ended since the last update (the mixer tells, and wakes the frame loop).
    bool needsUpdate() const override;

    // False when no device could be opened and everything plays silently.
    bool deviceOpen();  // opens the device if no load has yet

    // Starts opening the device on a thread of its own, for a program that knows it will play
    // sound soon: opening it can take a good part of a second (SDL's ALSA backend waits for its
    // list of devices; a missing card is probed), which the first load would otherwise spend on
    // the frame thread. The first load waits for what is left of it. Call it after SDL's video
    // is initialised (SDL's subsystems are started one at a time) and before any load.
    void prepareDevice();

    // The mixer channel a channel of this backend currently plays on, or -1
    // when it is silent, has ended or was stopped. For tests and diagnostics.
    static int mixerChannelOf(const SoundChannel& channel);

private:
    void openDevice();
    void openDeviceNow();
    bool deviceTried_ = false;
    std::thread opener_;  // prepareDevice's, joined by the first load
    std::atomic<bool> opening_{false};  // the opener still works on the mixer: keep off it
    std::string contentDir_;
    std::shared_ptr<SdlMixer> mixer_;
    std::unordered_map<std::string, std::shared_ptr<SoundAsset>> cache_;
};

}  // namespace eng
