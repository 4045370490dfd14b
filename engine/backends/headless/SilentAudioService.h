#pragma once
// Audio for headless runs and tests: nothing sounds, everything is recorded.
// Tests read the volume of every live channel by sound name, the global
// volume, and the log of loads, plays, volume changes and stops.
//
// There is no clock here: a channel plays until it is stopped, or until its
// object is dropped, whether it loops or not.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Audio.h"

namespace eng {

struct SilentAudioRecorder;

// The length of an Ogg Vorbis file from its first and last pages; 0 when the
// file is missing or is not Ogg Vorbis.
int oggVorbisDurationMs(const std::string& path);

class SilentAudioService final : public AudioService {
public:
    struct Event {
        enum class Kind { Load, Play, Volume, Stop, GlobalVolume };
        Kind kind;
        std::string name;     // the sound; empty for GlobalVolume
        int loops = 0;        // Play
        double volume = 0.0;  // Play (start volume), Volume, GlobalVolume
        bool found = true;    // Load: the file exists and is Ogg Vorbis
    };

    // With a content directory, loads look for <contentDir>/sound/<name>.ogg,
    // trace what is missing and read the real durations; without one, every
    // sound is taken as present with duration 0.
    explicit SilentAudioService(std::string contentDir = {});
    ~SilentAudioService() override;

    std::shared_ptr<SoundAsset> load(std::string_view name) override;
    void setGlobalVolume(double volume) override;
    double globalVolume() const override;
    void update() override;
    // Nothing ends by itself here: an update only forgets channels that were let go.
    bool needsUpdate() const override { return false; }

    const std::vector<Event>& events() const;
    // The events as lines: "load StartSound", "load nosuch missing",
    // "play StartSound loops=-1 volume=0", "volume StartSound 0.5",
    // "stop opendoor", "global 0.8".
    std::vector<std::string> log() const;
    void clearEvents();

    // Own volumes of the live (not stopped, still held) channels of a sound, oldest first.
    std::vector<double> volumesOf(std::string_view name) const;
    // Names of the sounds that have live channels, each once, in order of first play.
    std::vector<std::string> playingSounds() const;

private:
    std::string contentDir_;
    std::shared_ptr<SilentAudioRecorder> recorder_;
};

}  // namespace eng
