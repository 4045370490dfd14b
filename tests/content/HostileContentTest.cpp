// Clip files written to break the loader: each is refused with its file and line, and nothing
// crashes, hangs or allocates without end, in the game's library or in content-check.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/content/ContentCheck.h"

using namespace eng;
using contenttest::fixtures;

namespace {

// Joins n copies of s, so repeat("<up>", 2) gives "<up><up>"; zero or a negative n gives an empty
// string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(HostileContent, IsRefusedWithFileAndLine) {
    // Far past the 64 levels the expected messages name, so a loader that recursed without a limit
    // would go thousands of calls deep.
    const int deep = 4000;
    std::string chain = "<library>";
    // S0 places S1, S1 places S2, up to S3999 placing S4000: no clip's own markup nests deeply,
    // only following the symbols does.
    for (int i = 0; i < deep; ++i)
        chain += "<clip name=\"S" + std::to_string(i) + "\"><child name=\"c\" symbol=\"S" + std::to_string(i + 1) + "\"/></clip>\n";
    // The last clip exists and is empty, so the chain names no unknown symbol and closes no cycle;
    // its depth alone is left to refuse.
    chain += "<clip name=\"S" + std::to_string(deep) + "\"/></library>";
    struct Case {
        std::string what, xml, message;
    } cases[] = {
        {"children in children", "<clip name=\"A\">" + repeat("<child>", deep) + repeat("</child>", deep) + "</clip>",
         "clips nested deeper than 64 levels"},
        {"a long chain of symbols", chain, "clips nested deeper than 64 levels"},
        {"button states in button states",
         "<button name=\"B\">" + repeat("<up><child kind=\"button\">", deep) + repeat("</child></up>", deep) + "</button>",
         "nested deeper than 64 levels"},
        {"two billion pairs", R"(<clip name="R" layout="room" pairs="2000000000"><child name="bg"/></clip>)",
         "pairs=\"2000000000\" is more than a room may have (100)"},
        {"the longest plain intro", R"(<clip name="R" layout="room" plainIntro="2147483647" pairs="1"><child name="bg"/></clip>)",
         "plainIntro=\"2147483647\" is not between 0 and 14400"},
        {"the longest span", R"(<clip name="A"><frame span="2147483647"/><frame span="2147483647"/></clip>)",
         "runs beyond the last possible frame 14400"},
        {"nan", R"(<clip name="A"><child name="c" x="nan"/></clip>)", "x=\"nan\" is not a finite number"},
        {"inf", R"(<clip name="A"><child name="c" rotation="inf"/></clip>)", "rotation=\"inf\" is not a finite number"},
        {"1e300", R"(<clip name="A"><child name="c" scale="1e300"/></clip>)", "scale=\"1e300\" is not a finite number"},
        {"a key of 1e300", R"(<clip name="A"><child name="c"><key frame="1" y="-1e300"/></child></clip>)",
         "y=\"-1e300\" is not a finite number"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the loader's trace lines back from the previous sink; declared before the library
        // so that it outlives it.
        contenttest::TraceCatcher quiet;
        ClipLibrary lib;
        // The text comes from memory: the path only labels its problems, and the folder is where
        // art would be looked up.
        EXPECT_FALSE(lib.loadText(c.xml, "clips/Hostile.xml", fixtures() / "basic"));
        bool found = false;
        // The right message is not enough: it must also carry the file's label and a real line.
        for (auto& p : lib.problems())
            if (p.message.find(c.message) != std::string::npos) found = p.file == "clips/Hostile.xml" && p.line >= 1;
        EXPECT_TRUE(found) << (lib.problems().empty() ? "no problem" : lib.problems().front().where() + ": " +
                                                                           lib.problems().front().message);
        // What did load can still be made and checked.
        for (auto& n : lib.names()) lib.create(n);
        // Only the pairs and plainIntro inputs define a clip R, so for the others the contract
        // names a clip the library lacks.
        CheckReport r = checkContent(lib, "<contracts><contract name=\"R\" screen=\"room\"/></contracts>", "contracts.xml");
        EXPECT_FALSE(r.ok());
    }
}
