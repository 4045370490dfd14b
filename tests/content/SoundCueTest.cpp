// A sound cue on a clip's frame: the clip asks for the sound, by name, as it enters the frame
// (the request bubbles up to whoever plays sounds); a cue naming no sound of the content is a
// loading problem where it is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"
#include "engine/display/DisplayObject.h"
#include "engine/events/Event.h"
#include "engine/services/Files.h"

using namespace eng;

namespace {

std::shared_ptr<MemoryFiles> content(const std::string& clip) {
    return std::make_shared<MemoryFiles>(std::map<std::string, std::string>{
        {"clips/Cue.xml", clip},
        {"sound/growl.ogg", "OggS"},
        {"sound/chain.ogg", "OggS"},
    });
}

TEST(SoundCue, TheClipAsksForItsSoundsOnTheirFramesAndTheRequestBubbles) {
    ClipLibrary lib;
    ASSERT_TRUE(lib.load(content(R"(<clip name="Cue" frames="6"><stop frame="1"/>
        <sound frame="3 5" name="growl"/><sound frame="5" name="chain"/></clip>)")));
    auto holder = std::make_shared<Sprite>();
    auto clip = lib.createClip("Cue");
    holder->addChild(clip);
    std::vector<std::string> heard;
    auto conn = holder->addEventListener(events::SOUND_CUE, [&](Event& e) {
        heard.push_back(std::to_string(clip->currentFrame()) + " " + e.paramAs<std::string>());
    });
    for (int f = 2; f <= 6; ++f) clip->gotoAndStop(f);
    EXPECT_EQ(heard, (std::vector<std::string>{"3 growl", "5 growl", "5 chain"}));
}

TEST(SoundCue, ACueWithoutItsSoundIsALoadingProblem) {
    struct Case {
        const char* cue;
        const char* says;
    };
    const Case cases[] = {
        {R"(<sound frame="2" name="bark"/>)", "no sound \"bark\" (sound/bark.ogg)"},
        {R"(<sound frame="2" name="../growl"/>)", "<sound> needs name"},
        {R"(<sound frame="2"/>)", "<sound> needs name"},
        {R"(<sound name="growl"/>)", "<sound> needs frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        ClipLibrary lib;
        EXPECT_FALSE(lib.load(content(std::string(R"(<clip name="Cue" frames="3">)") + c.cue + "</clip>")));
        bool said = false;
        for (auto& p : lib.problems()) said = said || (p.file == "clips/Cue.xml" && p.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(said) << (lib.problems().empty() ? std::string("no problem") : lib.problems().front().message);
        EXPECT_NE(lib.createClip("Cue"), nullptr);  // the clip still plays, silent
    }
}

}  // namespace
