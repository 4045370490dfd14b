#include "engine/backends/sdl/SdlAudioService.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/backends/desktop/LazyLibrary.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"

namespace eng {

namespace {

// SDL_mixer is opened when the device opens, at the first sound: a run without sound maps
// none of it, nor its decoders (FLAC, MP3, Opus, MOD, MIDI, ...).
struct MixerApi {
#define DH_MIX_FUNCTIONS(X)                                                                                \
    X(Mix_Init) X(Mix_OpenAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels) X(Mix_CloseAudio)             \
    X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing)       \
    X(Mix_Volume) X(Mix_ChannelFinished)
#define DH_FIELD(f) decltype(&::f) f = nullptr;
    DH_MIX_FUNCTIONS(DH_FIELD)
#undef DH_FIELD
    bool ok = false;
};

const MixerApi& mixerApi() {
    static LazyLibrary lib{"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
    static MixerApi api = [] {
        MixerApi a;
        if (!lib.open("audio")) return a;
        bool all = true;
#define DH_LOAD(f)                                          \
    a.f = reinterpret_cast<decltype(&::f)>(lib.symbol(#f)); \
    if (!a.f) all = false;
        DH_MIX_FUNCTIONS(DH_LOAD)
#undef DH_LOAD
        if (!all) trace("audio", "the SDL_mixer found lacks functions the sound needs");
        a.ok = all;
        return a;
    }();
    return api;
}

}  // namespace

// From here on, every mixer call goes through the library opened with the device.
// (Mix_GetError is SDL_GetError.)
#define Mix_Init mixerApi().Mix_Init
#define Mix_OpenAudio mixerApi().Mix_OpenAudio
#define Mix_QuerySpec mixerApi().Mix_QuerySpec
#define Mix_AllocateChannels mixerApi().Mix_AllocateChannels
#define Mix_CloseAudio mixerApi().Mix_CloseAudio
#define Mix_LoadWAV mixerApi().Mix_LoadWAV
#define Mix_FreeChunk mixerApi().Mix_FreeChunk
#define Mix_PlayChannel mixerApi().Mix_PlayChannel
#define Mix_HaltChannel mixerApi().Mix_HaltChannel
#define Mix_Playing mixerApi().Mix_Playing
#define Mix_Volume mixerApi().Mix_Volume
#define Mix_ChannelFinished mixerApi().Mix_ChannelFinished

namespace {
constexpr int kFrequency = 44100;

// A sound ended since the last update: set by the mixer, on its audio thread when a sound plays
// out (or on the frame thread when one is halted), taken by update. The mixer's channels are
// global, and so is this.
std::atomic<bool> g_channelEnded{false};

void channelEnded(int /*channel*/) {
    // No mixer call here: the mixer holds the audio device locked while it calls this.
    g_channelEnded.store(true, std::memory_order_release);
    wakeFrameLoop();
}

constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kFirstMixerChannels = 16;
constexpr int kMostMixerChannels = 256;
}  // namespace

// The open device and the bookkeeping of its mixer channels. Assets and
// channels share it, so the device stays open while any decoded chunk exists
// (a chunk is only valid for the device format it was decoded for).
//
// Each mixer channel has a slot. A slot's generation grows every time a sound
// starts on that channel, and a SoundChannel object acts only while its
// generation is the slot's: once the mixer reuses the channel for another
// sound, the old object controls nothing. The slot also holds the chunk that
// plays on it, so a sound whose asset and channel were both dropped plays to
// its end.
struct SdlMixer {
    struct Chunk {
        std::shared_ptr<SdlMixer> mixer;  // keeps the device open while the chunk exists
        Mix_Chunk* chunk = nullptr;
        ~Chunk() {
            if (chunk) Mix_FreeChunk(chunk);  // also halts channels still playing it
        }
    };
    struct Slot {
        std::uint64_t generation = 0;
        std::shared_ptr<Chunk> chunk;  // while a sound may be playing on the channel
        double volume = 1.0;           // the own volume of the sound on it
    };

    bool open = false;
    bool accepting = false;  // false once the service is gone: nothing new starts
    double global = 1.0;
    int frequency = 0;
    int channels = 0;
    int bytesPerSample = 0;
    std::vector<Slot> slots;

    ~SdlMixer() {
        if (!open) return;
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int level(double volume) const { return int(std::lround(volume * global * MIX_MAX_VOLUME)); }

    // A channel nothing plays on, growing the mixer when all are busy; -1 at the cap.
    int freeChannel() {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!Mix_Playing(int(i))) return int(i);
        }
        const int n = int(slots.size());
        if (n >= kMostMixerChannels) return -1;
        const int grown = Mix_AllocateChannels(std::min(n * 2, kMostMixerChannels));
        slots.resize(std::size_t(grown));
        return grown > n ? n : -1;
    }
};

namespace {

class SdlSoundChannel final : public SoundChannel {
public:
    SdlSoundChannel(std::shared_ptr<SdlMixer> mixer, int index, std::uint64_t generation, double volume)
        : mixer_(std::move(mixer)), index_(index), generation_(generation), volume_(volume) {}

    void setVolume(double volume) override {
        volume_ = clampVolume(volume);
        if (!current()) return;
        mixer_->slots[std::size_t(index_)].volume = volume_;
        Mix_Volume(index_, mixer_->level(volume_));
    }
    double volume() const override { return volume_; }
    void stop() override {
        if (!current()) return;
        Mix_HaltChannel(index_);
        mixer_->slots[std::size_t(index_)].chunk.reset();
    }
    bool playing() const override { return current() && Mix_Playing(index_) != 0; }

    // The mixer channel while this object still owns it and it sounds, else -1.
    int mixerChannel() const { return playing() ? index_ : -1; }

private:
    bool current() const {
        return mixer_->accepting && std::size_t(index_) < mixer_->slots.size() &&
               mixer_->slots[std::size_t(index_)].generation == generation_ &&
               mixer_->slots[std::size_t(index_)].chunk != nullptr;
    }

    std::shared_ptr<SdlMixer> mixer_;
    int index_;
    std::uint64_t generation_;
    double volume_;
};

class SdlSoundAsset final : public SoundAsset {
public:
    SdlSoundAsset(std::string name, std::shared_ptr<SdlMixer::Chunk> chunk) : name_(std::move(name)), chunk_(std::move(chunk)) {}

    std::shared_ptr<SoundChannel> play(int loops = 0, double volume = 1.0) override {
        volume = clampVolume(volume);
        SdlMixer& mixer = *chunk_->mixer;
        if (!mixer.accepting) return std::make_shared<SilentSoundChannel>(volume);
        const int index = mixer.freeChannel();
        if (index < 0) {
            trace("audio", "no free mixer channel for ", name_, "; playing it silently");
            return std::make_shared<SilentSoundChannel>(volume);
        }
        SdlMixer::Slot& slot = mixer.slots[std::size_t(index)];
        ++slot.generation;
        slot.volume = volume;
        Mix_Volume(index, mixer.level(volume));  // before it starts, so a muted start stays silent
        if (Mix_PlayChannel(index, chunk_->chunk, loops < 0 ? -1 : loops) < 0) {
            trace("audio", "cannot play ", name_, ": ", Mix_GetError());
            slot.chunk.reset();
            return std::make_shared<SilentSoundChannel>(volume);
        }
        slot.chunk = chunk_;
        return std::make_shared<SdlSoundChannel>(chunk_->mixer, index, slot.generation, volume);
    }

    int durationMs() const override {
        const SdlMixer& mixer = *chunk_->mixer;
        const long long frameBytes = (long long)mixer.channels * mixer.bytesPerSample;
        if (frameBytes <= 0 || mixer.frequency <= 0) return 0;
        return int((long long)chunk_->chunk->alen / frameBytes * 1000 / mixer.frequency);
    }

private:
    std::string name_;
    std::shared_ptr<SdlMixer::Chunk> chunk_;
};

}  // namespace

SdlAudioService::SdlAudioService(std::string contentDir)
    : contentDir_(std::move(contentDir)), mixer_(std::make_shared<SdlMixer>()) {}

// The device opens at the first load, not with the service, so the window comes up without
// waiting for the sound card (probing for one that is missing takes a good part of a second).
void SdlAudioService::openDevice() {
    if (opener_.joinable()) opener_.join();
    if (deviceTried_) return;
    deviceTried_ = true;
    openDeviceNow();
}

void SdlAudioService::prepareDevice() {
    if (deviceTried_) return;
    deviceTried_ = true;
    opening_.store(true, std::memory_order_release);
    opener_ = std::thread([this] {
        openDeviceNow();
        opening_.store(false, std::memory_order_release);
    });
}

void SdlAudioService::openDeviceNow() {
    if (!mixerApi().ok) {
        trace("audio", "no sound mixer; sound stays silent");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        trace("audio", "no audio device (", SDL_GetError(), "); sound stays silent");
        return;
    }
    static const int decoders = Mix_Init(MIX_INIT_OGG);  // once per process, as SDL_mixer asks
    if (!(decoders & MIX_INIT_OGG)) trace("audio", "no OGG decoder: ", Mix_GetError());
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSize) != 0) {
        trace("audio", "cannot open the audio device (", Mix_GetError(), "); sound stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mixer_->open = true;
    mixer_->accepting = true;
    Uint16 format = 0;
    Mix_QuerySpec(&mixer_->frequency, &format, &mixer_->channels);
    mixer_->bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    mixer_->slots.resize(std::size_t(Mix_AllocateChannels(kFirstMixerChannels)));
    Mix_ChannelFinished(&channelEnded);
}

SdlAudioService::~SdlAudioService() {
    if (opener_.joinable()) opener_.join();
    cache_.clear();
    if (!mixer_->open) return;
    // Sounds end with the service; assets still held elsewhere keep the device
    // open until they go, but start nothing more.
    Mix_HaltChannel(-1);
    mixer_->accepting = false;
    mixer_->slots.clear();
}

std::shared_ptr<SoundAsset> SdlAudioService::load(std::string_view name) {
    openDevice();
    const std::string key(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    std::shared_ptr<SoundAsset> asset;
    const std::filesystem::path path = std::filesystem::path(contentDir_) / "sound" / (key + ".ogg");
    std::error_code ec;
    if (!isValidSoundName(name)) {
        trace("audio", "not a sound name: \"", name, "\"; it stays silent");
    } else if (!std::filesystem::is_regular_file(path, ec)) {
        trace("audio", "sound ", key, " not found at ", path.string(), "; it stays silent");
    } else if (mixer_->open) {
        if (Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str())) {
            auto holder = std::make_shared<SdlMixer::Chunk>();
            holder->mixer = mixer_;
            holder->chunk = chunk;
            asset = std::make_shared<SdlSoundAsset>(key, std::move(holder));
        } else {
            trace("audio", "cannot decode sound ", key, " (", Mix_GetError(), "); it stays silent");
        }
    }
    if (!asset) asset = std::make_shared<SilentSoundAsset>();
    cache_.emplace(key, asset);
    return asset;
}

void SdlAudioService::setGlobalVolume(double volume) {
    mixer_->global = clampVolume(volume);
    if (opening_.load(std::memory_order_acquire) || !mixer_->accepting) return;
    for (std::size_t i = 0; i < mixer_->slots.size(); ++i) {
        const SdlMixer::Slot& slot = mixer_->slots[i];
        if (slot.chunk) Mix_Volume(int(i), mixer_->level(slot.volume));
    }
}

double SdlAudioService::globalVolume() const { return mixer_->global; }

bool SdlAudioService::needsUpdate() const { return g_channelEnded.load(std::memory_order_acquire); }

void SdlAudioService::update() {
    // Taken before the look, so that a sound ending during it asks for the next update.
    g_channelEnded.exchange(false, std::memory_order_acq_rel);
    if (opening_.load(std::memory_order_acquire)) return;  // no sound has played yet
    // Let go of the chunks of sounds that have ended, so dropped assets free their memory.
    for (std::size_t i = 0; i < mixer_->slots.size(); ++i) {
        SdlMixer::Slot& slot = mixer_->slots[i];
        if (slot.chunk && !Mix_Playing(int(i))) slot.chunk.reset();
    }
}

bool SdlAudioService::deviceOpen() {
    openDevice();
    return mixer_->open;
}

int SdlAudioService::mixerChannelOf(const SoundChannel& channel) {
    const auto* sdl = dynamic_cast<const SdlSoundChannel*>(&channel);
    return sdl ? sdl->mixerChannel() : -1;
}

}  // namespace eng
