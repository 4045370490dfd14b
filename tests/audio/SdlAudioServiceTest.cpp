// The SDL mixer backend on SDL's dummy audio driver: real mixing, no sound card.
#ifdef DH_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>

#include "AudioTestSupport.h"
#include "engine/backends/sdl/SdlAudioService.h"
#include "engine/time/Runtime.h"

namespace {

using audiotest::contentDir;
using audiotest::TraceCapture;

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<eng::SdlAudioService>(contentDir());
        ASSERT_TRUE(audio->deviceOpen()) << "the dummy driver should always open";
    }

    // The volume the mixer applies to a channel of ours, 0..MIX_MAX_VOLUME.
    static int mixerVolume(const eng::SoundChannel& channel) {
        const int index = eng::SdlAudioService::mixerChannelOf(channel);
        return index < 0 ? -1 : Mix_Volume(index, -1);
    }

    // Runs frames (update, a short sleep) until the condition holds or a few seconds pass.
    template <typename Condition>
    bool waitFor(Condition done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            audio->update();
            SDL_Delay(10);
        }
        return done();
    }

    std::unique_ptr<eng::SdlAudioService> audio;
};

TEST_F(SdlAudio, MixerVolumeIsOwnVolumeTimesGlobalVolume) {
    struct Case {
        double own, global;
        int mixer;  // round(own * global * 128)
    };
    const Case cases[] = {{1.0, 1.0, 128}, {0.5, 1.0, 64}, {0.5, 0.5, 32}, {0.3, 0.7, 27}, {1.0, 0.0, 0}, {0.0, 1.0, 0}};
    auto title = audio->load("StartSound")->play(eng::SoundAsset::kLoopForever);
    auto rooms = audio->load("SceneSound01")->play(eng::SoundAsset::kLoopForever);
    ASSERT_NE(eng::SdlAudioService::mixerChannelOf(*title), eng::SdlAudioService::mixerChannelOf(*rooms));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.own << " x " << c.global);
        audio->setGlobalVolume(1.0);
        title->setVolume(c.own);
        audio->setGlobalVolume(c.global);  // the global volume reaches channels already playing
        EXPECT_EQ(mixerVolume(*title), c.mixer);
        rooms->setVolume(1.0);  // and a channel's change uses the current global volume
        EXPECT_EQ(mixerVolume(*rooms), int(std::lround(c.global * MIX_MAX_VOLUME)));
    }
}

TEST_F(SdlAudio, AMutedStartIsSilentFromItsFirstSample) {
    auto channel = audio->load("StartSound")->play(eng::SoundAsset::kLoopForever, 0.0);
    EXPECT_EQ(mixerVolume(*channel), 0);
}

// Once its sound is over, a channel object must not steer whatever the mixer plays next on that channel.
TEST_F(SdlAudio, AStaleChannelDoesNotControlTheNextSoundOnItsMixerChannel) {
    auto door = audio->load("opendoor");
    auto music = audio->load("EndingSound");

    // Stopped by the game.
    auto stale = door->play(0, 0.5);
    const int index = eng::SdlAudioService::mixerChannelOf(*stale);
    ASSERT_GE(index, 0);
    stale->stop();
    auto fresh = music->play(eng::SoundAsset::kLoopForever, 0.8);
    ASSERT_EQ(eng::SdlAudioService::mixerChannelOf(*fresh), index) << "the mixer reuses the first free channel";
    stale->setVolume(0.1);
    stale->stop();
    EXPECT_FALSE(stale->playing());
    EXPECT_DOUBLE_EQ(stale->volume(), 0.1);
    EXPECT_TRUE(fresh->playing());
    EXPECT_EQ(mixerVolume(*fresh), int(std::lround(0.8 * MIX_MAX_VOLUME)));
    fresh->stop();

    // Ended by itself.
    auto ended = door->play(0, 0.5);
    const int again = eng::SdlAudioService::mixerChannelOf(*ended);
    ASSERT_TRUE(waitFor([&] { return !ended->playing(); })) << "a one-shot sound ends";
    auto next = music->play(eng::SoundAsset::kLoopForever, 0.8);
    ASSERT_EQ(eng::SdlAudioService::mixerChannelOf(*next), again);
    ended->setVolume(0.0);
    ended->stop();
    EXPECT_TRUE(next->playing());
    EXPECT_EQ(mixerVolume(*next), int(std::lround(0.8 * MIX_MAX_VOLUME)));
}

// The door sound is started and forgotten at once: it must still play to its end.
TEST_F(SdlAudio, ASoundWhoseAssetAndChannelAreDroppedPlaysToItsEnd) {
    int index = -1;
    {
        auto channel = audio->load("opendoor")->play(0);
        index = eng::SdlAudioService::mixerChannelOf(*channel);
    }
    ASSERT_GE(index, 0);
    audio->update();
    EXPECT_TRUE(Mix_Playing(index));
    EXPECT_TRUE(waitFor([&] { return !Mix_Playing(index); }));
}

// A resting game runs no frames: the end of a sound, on the mixer's thread, is what asks for
// the update that lets go of it, and it wakes the frame loop to have it.
std::atomic<int> g_wakes{0};

TEST_F(SdlAudio, ASoundThatEndsAsksForOneUpdateAndWakesTheFrameLoop) {
    audio->update();
    EXPECT_FALSE(audio->needsUpdate()) << "nothing ended since";
    eng::setFrameLoopWaker([] { ++g_wakes; });
    g_wakes = 0;
    int index = -1;
    {
        auto channel = audio->load("opendoor")->play(0);
        index = eng::SdlAudioService::mixerChannelOf(*channel);
    }
    ASSERT_GE(index, 0);
    EXPECT_FALSE(audio->needsUpdate()) << "it plays";
    for (int i = 0; i < 500 && Mix_Playing(index); ++i) SDL_Delay(10);  // no updates meanwhile
    ASSERT_FALSE(Mix_Playing(index));
    EXPECT_TRUE(audio->needsUpdate());
    EXPECT_GE(g_wakes.load(), 1);
    audio->update();
    EXPECT_FALSE(audio->needsUpdate());
    // A sound stopped on the frame thread ends too.
    auto loop = audio->load("StartSound")->play(eng::SoundAsset::kLoopForever);
    loop->stop();
    EXPECT_TRUE(audio->needsUpdate());
    audio->update();
    eng::setFrameLoopWaker(nullptr);
}

TEST_F(SdlAudio, ManySoundsAtOnceEachGetAChannel) {
    auto door = audio->load("opendoor");
    std::vector<std::shared_ptr<eng::SoundChannel>> channels;
    std::set<int> used;
    for (int i = 0; i < 40; ++i) {
        channels.push_back(door->play(eng::SoundAsset::kLoopForever, 0.0));
        used.insert(eng::SdlAudioService::mixerChannelOf(*channels.back()));
    }
    EXPECT_EQ(used.size(), 40u);
    EXPECT_EQ(used.count(-1), 0u);
    for (auto& c : channels) EXPECT_TRUE(c->playing());
}

// Objects the game still holds when the audio goes away answer quietly.
TEST_F(SdlAudio, ChannelsAndAssetsOutliveTheService) {
    auto asset = audio->load("StartSound");
    auto channel = asset->play(eng::SoundAsset::kLoopForever, 0.5);
    audio.reset();
    EXPECT_FALSE(channel->playing());
    channel->setVolume(0.7);
    channel->stop();
    auto after = asset->play(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(eng::SdlAudioService::mixerChannelOf(*after), -1);
    EXPECT_GT(asset->durationMs(), 20000);
}

TEST(SdlAudioWithoutDevice, FallsBackToSilenceWithOneTraceLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TraceCapture traces;
    {
        eng::SdlAudioService audio(contentDir());
        EXPECT_FALSE(audio.deviceOpen());
        ASSERT_EQ(traces.lines.size(), 1u);
        EXPECT_NE(traces.lines[0].find("silent"), std::string::npos) << traces.lines[0];

        auto channel = audio.load("StartSound")->play(eng::SoundAsset::kLoopForever, 0.2);
        audio.setGlobalVolume(0.5);
        channel->setVolume(0.4);
        audio.update();
        EXPECT_DOUBLE_EQ(channel->volume(), 0.4);
        EXPECT_DOUBLE_EQ(audio.globalVolume(), 0.5);
        EXPECT_EQ(traces.lines.size(), 1u) << "a present file is no news";
        audio.load("NoSuchSound");
        EXPECT_EQ(traces.lines.size(), 2u) << "a missing one is, even without a device";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The device opened ahead on a thread of its own: frames that run meanwhile (updates, volume
// changes) keep off the mixer, and the first load finds the device as a load that opened it
// itself would: open with a driver, silent with one trace line without one.
TEST(SdlAudioPrepared, TheFirstLoadFindsTheDeviceThePreparationOpened) {
    struct Case {
        const char* driver;
        bool opens;
    };
    for (const Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        TraceCapture traces;
        {
            eng::SdlAudioService audio(contentDir());
            audio.prepareDevice();
            for (int i = 0; i < 20; ++i) {
                audio.update();
                audio.setGlobalVolume(0.05 * i);
            }
            auto channel = audio.load("StartSound")->play(eng::SoundAsset::kLoopForever, 0.2);
            EXPECT_EQ(audio.deviceOpen(), c.opens);
            EXPECT_EQ(eng::SdlAudioService::mixerChannelOf(*channel) >= 0, c.opens);
            EXPECT_EQ(traces.lines.size(), c.opens ? 0u : 1u);
            channel->stop();
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
#endif  // DH_HAVE_SDL
