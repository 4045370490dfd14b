/*
 * Turns loads, plays, volume changes and stops into a list of events and a list of live channels,
 * without producing sound. The service, its assets and its channels share one recorder through
 * shared pointers, so a handle that outlives the service can still record. load hands out an
 * asset, play on it hands out a channel, and both append to the same event list, which keeps the
 * order of the calls. Queries test each channel themselves, so their answers don't depend on
 * update having run.
 */
#include "engine/backends/headless/SilentAudioService.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/services/Trace.h"

namespace eng {

namespace {

// Reads an unsigned little-endian number of up to 8 bytes, starting from the highest byte: 44 AC
// 00 00 (hex) gives 0xAC44, 44100.
std::uint64_t readLe(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

int oggVorbisDurationMs(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 0;
    const std::streamoff size = in.tellg();
    // A 27-byte page header, one segment length and the 30-byte identification packet make 58, so
    // a shorter file can't hold the first page.
    if (size < 58) return 0;

    // First page: the identification header carries the sample rate.
    unsigned char head[282];
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), std::streamsize(std::min<std::streamoff>(size, sizeof head)));
    const std::streamoff got = in.gcount();
    if (std::memcmp(head, "OggS", 4) != 0 || head[4] != 0) return 0;
    const int segments = head[26];
    const std::streamoff packet = 27 + segments;
    // The fields read below end 16 bytes into the packet, and the segment table, whose length
    // comes from the file, decides where the packet starts.
    if (packet + 16 > got) return 0;
    const unsigned char* ident = head + packet;
    if (ident[0] != 1 || std::memcmp(ident + 1, "vorbis", 6) != 0) return 0;
    // The rate follows the packet type (1 byte), "vorbis" (6), the version (4) and the channel
    // count (1), hence offset 12.
    const std::uint64_t rate = readLe(ident + 12, 4);
    if (rate == 0) return 0;

    // Last page: the granule position is the number of samples per channel.
    const std::streamoff tailSize = std::min<std::streamoff>(size, 65536);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    // A short first read would leave the stream failed, and the seek and read below would then do
    // nothing.
    in.clear();
    in.seekg(size - tailSize);
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tailSize));
    if (in.gcount() != tailSize) return 0;
    // Searches backwards from the last place where a 27-byte header still fits, which keeps
    // page[26] inside the buffer. "OggS" can also occur within sound data, so a match counts when
    // its header and segment lengths add up exactly to the end of the file.
    for (std::streamoff at = tailSize - 27; at >= 0; --at) {
        const unsigned char* page = tail.data() + at;
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) continue;
        const std::streamoff headerEnd = at + 27 + page[26];
        // Without this check the sum below could read segment lengths past the buffer.
        if (headerEnd > tailSize) continue;
        std::streamoff length = headerEnd;
        for (int i = 0; i < page[26]; ++i) length += page[27 + i];
        if (length != tailSize) continue;  // the last page ends the file
        const std::int64_t granule = std::int64_t(readLe(page + 6, 8));
        if (granule <= 0) return 0;
        // 66150 samples at 44100 Hz give 1500 ms; fractions of a millisecond are cut off.
        return int(granule * 1000 / std::int64_t(rate));
    }
    return 0;
}

struct SilentAudioRecorder {
    std::vector<SilentAudioService::Event> events;
    struct Live {
        std::string name;
        // Weak, so that dropping the last handle ends the channel; a shared pointer would also
        // form a cycle, since the channel holds the recorder.
        std::weak_ptr<SoundChannel> channel;
    };
    std::vector<Live> live;  // in order of play; pruned of dropped channels on update
    double global = 1.0;
};

namespace {

using Kind = SilentAudioService::Event::Kind;

class RecordingChannel final : public SoundChannel {
public:
    RecordingChannel(std::shared_ptr<SilentAudioRecorder> recorder, std::string name, double volume)
        : recorder_(std::move(recorder)), name_(std::move(name)), volume_(volume) {}

    // After a stop the new volume is still kept and returned by volume(), but no event is
    // recorded.
    void setVolume(double volume) override {
        volume_ = clampVolume(volume);
        if (playing_) recorder_->events.push_back({Kind::Volume, name_, 0, volume_, true});
    }
    double volume() const override { return volume_; }
    // A second stop records nothing, and neither does dropping a channel without stopping it.
    void stop() override {
        if (!playing_) return;
        playing_ = false;
        recorder_->events.push_back({Kind::Stop, name_, 0, volume_, true});
    }
    bool playing() const override { return playing_; }

private:
    std::shared_ptr<SilentAudioRecorder> recorder_;
    std::string name_;
    double volume_;
    bool playing_ = true;
};

class RecordingAsset final : public SoundAsset {
public:
    RecordingAsset(std::shared_ptr<SilentAudioRecorder> recorder, std::string name, int durationMs)
        : recorder_(std::move(recorder)), name_(std::move(name)), durationMs_(durationMs) {}

    // Works the same for a sound that load found missing. Negative loop counts become one value,
    // so the log shows them alike.
    std::shared_ptr<SoundChannel> play(int loops = 0, double volume = 1.0) override {
        volume = clampVolume(volume);
        if (loops < 0) loops = kLoopForever;
        recorder_->events.push_back({Kind::Play, name_, loops, volume, true});
        auto channel = std::make_shared<RecordingChannel>(recorder_, name_, volume);
        recorder_->live.push_back({name_, channel});
        return channel;
    }
    int durationMs() const override { return durationMs_; }

private:
    std::shared_ptr<SilentAudioRecorder> recorder_;
    std::string name_;
    int durationMs_;
};

}  // namespace

SilentAudioService::SilentAudioService(std::string contentDir)
    : contentDir_(std::move(contentDir)), recorder_(std::make_shared<SilentAudioRecorder>()) {}

SilentAudioService::~SilentAudioService() = default;

// Never answers null and keeps no cache: each call records a Load event and makes a new asset. The
// name is checked before it becomes part of a path.
std::shared_ptr<SoundAsset> SilentAudioService::load(std::string_view name) {
    const std::string key(name);
    bool found = true;
    int duration = 0;
    if (!isValidSoundName(name)) {
        trace("audio", "not a sound name: \"", name, "\"; it stays silent");
        found = false;
    } else if (!contentDir_.empty()) {
        const std::filesystem::path path = std::filesystem::path(contentDir_) / "sound" / (key + ".ogg");
        // With an error code the check doesn't throw on a file system error; such a file counts as
        // not found.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            trace("audio", "sound ", key, " not found at ", path.string(), "; it stays silent");
            found = false;
        } else if ((duration = oggVorbisDurationMs(path.string())) == 0) {
            trace("audio", "sound ", key, " is not Ogg Vorbis (", path.string(), "); it stays silent");
            found = false;
        }
    }
    recorder_->events.push_back({Kind::Load, key, 0, 0.0, found});
    return std::make_shared<RecordingAsset>(recorder_, key, duration);
}

// The channels' own volumes stay as they are, so volumesOf doesn't reflect this value.
void SilentAudioService::setGlobalVolume(double volume) {
    recorder_->global = clampVolume(volume);
    recorder_->events.push_back({Kind::GlobalVolume, {}, 0, recorder_->global, true});
}

double SilentAudioService::globalVolume() const { return recorder_->global; }

void SilentAudioService::update() {
    auto& live = recorder_->live;
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const SilentAudioRecorder::Live& l) {
                                  auto c = l.channel.lock();
                                  return !c || !c->playing();
                              }),
               live.end());
}

// The reference is to the growing list itself: later calls add to it and clearEvents empties it,
// so copy what must last.
const std::vector<SilentAudioService::Event>& SilentAudioService::events() const { return recorder_->events; }

std::vector<std::string> SilentAudioService::log() const {
    std::vector<std::string> lines;
    lines.reserve(recorder_->events.size());
    for (const Event& e : recorder_->events) {
        std::ostringstream out;
        switch (e.kind) {
            case Kind::Load: out << "load " << e.name << (e.found ? "" : " missing"); break;
            case Kind::Play: out << "play " << e.name << " loops=" << e.loops << " volume=" << e.volume; break;
            case Kind::Volume: out << "volume " << e.name << ' ' << e.volume; break;
            case Kind::Stop: out << "stop " << e.name; break;
            case Kind::GlobalVolume: out << "global " << e.volume; break;
        }
        lines.push_back(out.str());
    }
    return lines;
}

// Live channels and the global volume stay, so a sound started earlier still shows up in
// playingSounds.
void SilentAudioService::clearEvents() { recorder_->events.clear(); }

std::vector<double> SilentAudioService::volumesOf(std::string_view name) const {
    std::vector<double> volumes;
    for (const auto& l : recorder_->live) {
        if (l.name != name) continue;
        if (auto c = l.channel.lock(); c && c->playing()) volumes.push_back(c->volume());
    }
    return volumes;
}

// Plays of a, b, a give a, b; once the first a stops, the answer is b, a.
std::vector<std::string> SilentAudioService::playingSounds() const {
    std::vector<std::string> names;
    for (const auto& l : recorder_->live) {
        auto c = l.channel.lock();
        if (!c || !c->playing()) continue;
        if (std::find(names.begin(), names.end(), l.name) == names.end()) names.push_back(l.name);
    }
    return names;
}

}  // namespace eng
