// The recording backend the game suites read: what was loaded, played, faded and stopped.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "AudioTestSupport.h"
#include "engine/backends/headless/SilentAudioService.h"

namespace {

using audiotest::contentDir;
using audiotest::TempContent;
using audiotest::TraceCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The calls below fix the whole log, so adding or removing one changes the expected list. The
// variables a and b hold their channels to the end of the test, because a channel that nobody
// holds drops out of volumesOf.
TEST(SilentAudio, RecordsWhatTheGameDoes) {
    eng::SilentAudioService audio(contentDir());
    auto title = audio.load("StartSound");
    auto rooms = audio.load("SceneSound01");
    auto a = title->play(eng::SoundAsset::kLoopForever, 0.0);
    auto b = rooms->play(eng::SoundAsset::kLoopForever, 0.0);
    a->setVolume(0.5);
    b->setVolume(1.0);
    audio.setGlobalVolume(0.8);
    a->stop();
    a->stop();           // a second stop is not an event
    a->setVolume(0.9);   // nor is a volume change of a stopped channel
    // Without a volume argument the sound plays at full volume, logged as volume=1.
    audio.load("opendoor")->play(0);

    EXPECT_THAT(audio.log(), ElementsAre("load StartSound", "load SceneSound01", "play StartSound loops=-1 volume=0",
                                         "play SceneSound01 loops=-1 volume=0", "volume StartSound 0.5",
                                         "volume SceneSound01 1", "global 0.8", "stop StartSound", "load opendoor",
                                         "play opendoor loops=0 volume=1"));
    const auto& events = audio.events();
    // Three loads, three plays, two volume changes, one global change and one stop make ten. The
    // check is fatal because the next lines index into the list.
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[2].kind, eng::SilentAudioService::Event::Kind::Play);
    EXPECT_EQ(events[2].loops, -1);
    EXPECT_DOUBLE_EQ(events[6].volume, 0.8);

    EXPECT_DOUBLE_EQ(audio.globalVolume(), 0.8);
    EXPECT_THAT(audio.volumesOf("StartSound"), IsEmpty()) << "stopped";
    EXPECT_THAT(audio.volumesOf("SceneSound01"), ElementsAre(1.0));
    EXPECT_THAT(audio.volumesOf("opendoor"), IsEmpty()) << "its channel was dropped at once";
    EXPECT_THAT(audio.playingSounds(), ElementsAre("SceneSound01"));

    audio.clearEvents();
    EXPECT_THAT(audio.log(), IsEmpty());
}

TEST(SilentAudio, EveryLiveChannelOfASoundIsReported) {
    eng::SilentAudioService audio;  // no content directory: every sound counts as present
    auto door = audio.load("opendoor");
    auto first = door->play(0, 0.3);
    auto second = door->play(0, 0.6);
    auto third = door->play(0, 0.9);
    EXPECT_THAT(audio.volumesOf("opendoor"), ElementsAre(0.3, 0.6, 0.9));
    // Dropping the channel ends its reporting without an event, while the explicit stop of third
    // is logged. The log therefore holds one stop although two channels went away.
    second.reset();
    third->stop();
    audio.update();
    EXPECT_THAT(audio.volumesOf("opendoor"), ElementsAre(0.3));
    EXPECT_THAT(audio.log(), ElementsAre("load opendoor", "play opendoor loops=0 volume=0.3",
                                         "play opendoor loops=0 volume=0.6", "play opendoor loops=0 volume=0.9",
                                         "stop opendoor"));
}

TEST(SilentAudio, MissingSoundsAreMarkedInTheLog) {
    TraceCapture traces;
    // Declared after the capture, so the service is destroyed first and the trace sink stays in
    // place for its whole life.
    eng::SilentAudioService audio(contentDir());
    audio.load("StartSound");
    // A missing sound still yields an asset whose play is recorded like any other; only the load
    // entry bears the mark.
    audio.load("NoSuchMusic")->play(eng::SoundAsset::kLoopForever);
    EXPECT_THAT(audio.log(), ElementsAre("load StartSound", "load NoSuchMusic missing",
                                         "play NoSuchMusic loops=-1 volume=1"));
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_NE(traces.lines[0].find("NoSuchMusic"), std::string::npos) << traces.lines[0];
}

// The length comes from the Ogg pages; anything else reads as 0, never as garbage.
TEST(OggVorbisDuration, DamagedFilesReadAsZero) {
    const std::string real = contentDir() + "/sound/opendoor.ogg";
    std::ifstream in(real, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty string, so this fatal check also keeps the
    // indexing and substr calls below in range.
    ASSERT_GT(bytes.size(), 4000u);
    const int full = eng::oggVorbisDurationMs(real);
    EXPECT_GT(full, 300);

    std::string notVorbis = bytes;
    // An Ogg page header has 27 fixed bytes, the last of which (offset 26) counts the segment
    // table entries that follow. The first packet starts after that table, and one more byte skips
    // its type, landing on the "v". With one table entry that is 27 + 1 + 1 = 29. The cast keeps a
    // count above 127 from turning negative where char is signed.
    notVorbis[27 + static_cast<unsigned char>(bytes[26]) + 1] = 'X';  // "vorbis" -> "Xorbis"
    std::string truncatedTail = bytes.substr(0, bytes.size() - 7);     // the last page no longer ends the file
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {{"empty", ""},
                          {"text", "OggS but then nothing that makes sense, repeated. OggS OggS OggS OggS"},
                          {"first page only", bytes.substr(0, 58)},
                          {"another codec", notVorbis},
                          {"cut short", truncatedTail}};
    TempContent dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.sound("case");
        { std::ofstream(path, std::ios::binary) << c.content; }
        // The temporary stream was destroyed at the end of its statement, so the bytes are on file
        // before they are read back. Opening it again truncates, so no case sees the tail of the
        // one before.
        EXPECT_EQ(eng::oggVorbisDurationMs(path.string()), 0);
    }
    EXPECT_EQ(eng::oggVorbisDurationMs(dir.dir() + "/sound/absent.ogg"), 0);
}

}  // namespace
