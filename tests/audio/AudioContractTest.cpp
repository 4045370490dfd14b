// What every audio backend promises the game, run against each backend.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

#include "AudioTestSupport.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/services/Audio.h"

#ifdef DH_HAVE_SDL
#include <cstdlib>

#include "engine/backends/sdl/SdlAudioService.h"
#endif

namespace {

using audiotest::contentDir;
using audiotest::TempContent;
using audiotest::TraceCapture;

// One parameter of the suite. It holds a factory and not a finished service, so that each test can
// make a fresh one on the content folder it needs.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<eng::AudioService>(const std::string& contentDir)> make;
};

// GoogleTest finds this by the argument's type and prints the name in its messages in place of the
// raw bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// The silent backend is in the list in every build, the SDL one only where DH_HAVE_SDL is defined.
// A backend added here runs all the tests of the suite.
std::vector<Backend> backends() {
    std::vector<Backend> all{{"Silent", [](const std::string& dir) {
                                  return std::make_unique<eng::SilentAudioService>(dir);
                              }}};
#ifdef DH_HAVE_SDL
    all.push_back({"Sdl", [](const std::string& dir) {
                       // Set before the service is made, so that SDL finds it however early it
                       // opens the sound device. The last argument replaces a driver already named
                       // in the environment.
                       setenv("SDL_AUDIODRIVER", "dummy", 1);  // a real mixer without a sound card
                       return std::make_unique<eng::SdlAudioService>(dir);
                   }});
#endif
    return all;
}

class AudioContract : public ::testing::TestWithParam<Backend> {
protected:
    std::unique_ptr<eng::AudioService> make(const std::string& dir = contentDir()) { return GetParam().make(dir); }
};

// The four committed sounds load with the lengths the game was written for.
TEST_P(AudioContract, CommittedSoundsLoadWithTheirLengths) {
    // Lengths are ranges in milliseconds: opendoor passes with anything from 300 to 1500.
    struct Case {
        const char* name;
        int minMs, maxMs;
    };
    const Case cases[] = {
        {"StartSound", 20000, 30000}, {"SceneSound01", 30000, 40000}, {"EndingSound", 25000, 35000}, {"opendoor", 300, 1500}};
    TraceCapture traces;
    auto audio = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = audio->load(c.name);
        ASSERT_NE(asset, nullptr);
        EXPECT_GE(asset->durationMs(), c.minMs);
        EXPECT_LE(asset->durationMs(), c.maxMs);
    }
    // A good load must also be quiet. The message after << is evaluated only on failure, so
    // front() is not called on an empty list.
    EXPECT_TRUE(traces.lines.empty()) << traces.lines.front();
}

// Bad input is answered with a silent sound and a trace line, never a crash.
TEST_P(AudioContract, MissingBrokenOrBadlyNamedSoundsAreSilentAndTraced) {
    TempContent content;
    { std::ofstream(content.sound("junk"), std::ios::binary) << "this is not an ogg file at all, only words"; }
    { std::ofstream(content.sound("empty"), std::ios::binary); }
    std::filesystem::create_directories(content.sound("folder"));  // a directory where a file should be
    // The names cover wrong contents, no contents, a folder, a path that leads out and back to an
    // existing file, an empty name and a name with a slash.
    for (const char* name : {"nosuch", "junk", "empty", "folder", "../sound/junk", "", "a/b"}) {
        SCOPED_TRACE(name);
        // Capture and service are new for each name, so the first trace line belongs to this name
        // and not to an earlier one.
        TraceCapture traces;
        auto audio = make(content.dir());
        auto asset = audio->load(name);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->durationMs(), 0);
        // Even a silent sound gives a channel that keeps its volume and can be stopped, so the
        // game needs no special case for a sound that failed to load.
        auto channel = asset->play(eng::SoundAsset::kLoopForever, 0.5);
        ASSERT_NE(channel, nullptr);
        channel->setVolume(0.25);
        EXPECT_DOUBLE_EQ(channel->volume(), 0.25);
        channel->stop();
        EXPECT_FALSE(channel->playing());
        ASSERT_FALSE(traces.lines.empty());
        EXPECT_NE(traces.lines.front().find("[audio]"), std::string::npos) << traces.lines.front();
    }
}

// The game cross-fades two music loops: both play at once, each with its own volume.
TEST_P(AudioContract, TwoLoopsPlayAtOnceAndStopIndependently) {
    // Declared before the channels, so it is destroyed after them.
    auto audio = make();
    auto title = audio->load("StartSound")->play(eng::SoundAsset::kLoopForever, 0.0);
    auto rooms = audio->load("SceneSound01")->play(eng::SoundAsset::kLoopForever, 1.0);
    audio->update();
    EXPECT_TRUE(title->playing());
    EXPECT_TRUE(rooms->playing());
    // Eleven steps, with the two volumes adding up to 1: step 3 sets 0.3 and 0.7, and step 10 ends
    // at exactly 1 and 0.
    for (int step = 0; step <= 10; ++step) {  // a cross-fade, as the game animates it
        title->setVolume(step / 10.0);
        rooms->setVolume(1.0 - step / 10.0);
        audio->update();
    }
    EXPECT_DOUBLE_EQ(title->volume(), 1.0);
    EXPECT_DOUBLE_EQ(rooms->volume(), 0.0);
    EXPECT_TRUE(rooms->playing()) << "a loop faded to silence keeps playing";
    rooms->stop();
    audio->update();
    EXPECT_FALSE(rooms->playing());
    EXPECT_TRUE(title->playing());
}

TEST_P(AudioContract, VolumesAreClampedToZeroToOne) {
    struct Case {
        double given, kept;
    };
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // it must come out as 0.
    const Case cases[] = {{0.25, 0.25}, {1.5, 1.0}, {-0.2, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
                          {std::numeric_limits<double>::infinity(), 1.0}};
    auto audio = make();
    auto channel = audio->load("opendoor")->play(eng::SoundAsset::kLoopForever);
    EXPECT_DOUBLE_EQ(channel->volume(), 1.0) << "channels start at full volume by default";
    EXPECT_DOUBLE_EQ(audio->globalVolume(), 1.0);
    // Both volumes get the same value, the channel first. In the round for 1.5 the global volume
    // is still 0.25 while the channel must read 1, so a channel reports its own volume and not the
    // product of the two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        channel->setVolume(c.given);
        EXPECT_DOUBLE_EQ(channel->volume(), c.kept);
        audio->setGlobalVolume(c.given);
        EXPECT_DOUBLE_EQ(audio->globalVolume(), c.kept);
    }
    channel->stop();
}

// The backend's name becomes the end of each test's name. GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AudioContract, ::testing::ValuesIn(backends()),
                         [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

}  // namespace
