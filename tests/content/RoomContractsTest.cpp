// What the game's tables imply of its room clips, checked by content-check through the set of
// every registered room: a hotspot the exit table names, the segments of its ways in and out,
// and no pair beyond the ways that use them. House25 is the room under test: its exit rows are
// btn01 (by OUTRO1) and btn02 (by OUTRO2), and it is entered by INTRO1 and INTRO2.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ContentRules.h"
#include "engine/content/Words.h"

using namespace eng;

namespace {

std::string violationsOf(const CheckReport& r, const std::string& clip) {
    std::string s;
    for (auto& v : r.violations)
        if (v.clip == clip) s += v.rule + "\n";
    return s;
}

TEST(RoomContracts, TheExitTableAndTheWaysInAreCheckedOnEveryRegisteredRoom) {
    struct Case {
        const char* what;
        const char* layout;
        const char* hotspots;
        const char* violation;  // empty: the room keeps what the tables imply
        const char* own = "";   // the room's contract in the file
    } cases[] = {
        {"both hotspots and both pairs", "pairs=\"2\"", "btn01 btn02", ""},
        {"a hotspot the room lacks", "pairs=\"2\"", "btn01", "needs a child \"bg/btn02\"\n"},
        {"a way in without its intro", "ids=\"1\"", "btn01 btn02",
         "needs the label \"INTRO2\"\nneeds the label \"OUTRO2\"\n"},
        {"a pair that no way uses", "pairs=\"3\"", "btn01 btn02",
         "has the segment INTRO3 beyond the contract's 2 pairs\nhas the segment OUTRO3 beyond the contract's 2 pairs\n"},
        {"the file's pair count stands over the implied one", "pairs=\"3\"", "btn01 btn02", "",
         "<contract name=\"AssetHouse25\" pairs=\"3\"/>"},
    };
    ASSERT_TRUE(contentRules()) << "the game's rules are registered for the tests";
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bg;
        int x = 0;
        for (auto& h : splitWords(c.hotspots))
            bg += "<child name=\"" + h + "\" kind=\"hotspot\" x=\"" + std::to_string(x += 100) +
                  "\" y=\"100\" width=\"60\" height=\"60\"/>";
        std::string clips = std::string("<library><clip name=\"AssetHouse25\" layout=\"room\" ") + c.layout +
                            "><child name=\"bg\" symbol=\"Bg25\"/></clip><clip name=\"Bg25\">" + bg + "</clip></library>";
        contenttest::TraceCatcher quiet;
        ClipLibrary lib;
        ASSERT_TRUE(lib.loadText(clips, "clips/Room.xml", contenttest::fixtures() / "basic"));
        CheckReport r = checkContent(
            lib, std::string("<contracts><contract set=\"rooms\" screen=\"room\"/>") + c.own + "</contracts>", "contracts.xml");
        EXPECT_EQ(violationsOf(r, "AssetHouse25"), c.violation);
        // Every other registered room is named as missing: the set is the registry's rooms.
        EXPECT_EQ(violationsOf(r, "AssetHouse24"), "no such clip (the game needs it)\n");
    }
}

}  // namespace
