// content-check: contracts as data, and the general rules of screen clips.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/content/ContentCheck.h"

using namespace eng;
using contenttest::fixtures;
using contenttest::TraceCatcher;

namespace {

// Holds clips against contracts and checks which broken rules come back. Clip XML goes into a
// ClipLibrary, the contracts go in as text, and checkContent returns a CheckReport whose
// violations pair a clip with a rule. This helper joins them into one text, a line for each, which
// the table test searches and failing checks print. One test runs the same kind of check over a
// fixture folder, and the last one tries the wildcard matching of names by itself.
std::string listed(const CheckReport& r) {
    std::string s;
    for (auto& v : r.violations) s += v.clip + ": " + v.rule + "\n";
    return s;
}

TEST(ContentCheck, AFolderWithOneBrokenRoom) {
    TraceCatcher quiet;
    // Only the folder is handed over; unlike the table test below, nothing is loaded or assembled
    // here first.
    CheckReport r = checkContentFolder(fixtures() / "check");
    // Fatal on purpose: the next checks index violations[0]. Asking for exactly one also shows
    // that the other contracts, and the pending clip, add no violation.
    ASSERT_EQ(r.violations.size(), 1u) << listed(r);
    EXPECT_EQ(r.violations[0].clip, "AssetHouse91");
    // The numbers follow from the room layout: frame 1 is the rest, INTRO1 takes the ten frames
    // 2-11 and OUTRO1 the ten frames 12-21, so its last frame is 21.
    EXPECT_EQ(r.violations[0].rule, "OUTRO1 (frames 12-21) must stop on its last frame 21");
    // Pending clips have a list of their own and are not violations. A report with nothing but
    // pending clips is still ok(), as the pending row of the table below shows.
    EXPECT_EQ(r.pending, (std::vector<std::string>{"AssetHouse99"}));
    EXPECT_EQ(r.contracts, 3);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.summary().find("1 violation"), std::string::npos) << r.summary();
}

// Each case: one clip file and one contracts document; the rule that must be named, or
// nothing when the clip keeps its contract.
TEST(ContentCheck, RulesAndContracts) {
    // Many rows lean on the frames that layout="room" makes. Frame 1 is the rest, then pair 1 is
    // INTRO1 on 2-11 and OUTRO1 on 12-21, which is why rooms written out by hand have frames="21".
    // A pair listed in short gets two frames for each segment: INTRO1 is 2-3 and OUTRO1 is 4-5, so
    // frame 17 falls outside that outro. plainIntro="2" puts two frames in front, which moves
    // INTRO1 from frame 2 to frame 4.
    struct Case {
        // Names the row in the output when it fails; rows have no other label, so each needs a
        // wording of its own.
        const char* what;
        // Tap rows are plain geometry. A door at 100, 100 of 40 x 80 has its centre at 120, 140,
        // which a rectangle from 90 to 190 covers. A button at y 352 with radius 27 reaches down
        // to 379, past a band from 360. A switch 27 wide at x 100 has its centre at 113.5,
        // reported as 114. The key at x -60 ends at -20, just off the stage, and passes, while x
        // 5000 does not. Rows that expect clips/Case.xml:1 must keep their clip on the string's
        // first line.
        const char* clips;
        // Contract elements without a root, which is added when the row runs. Several contracts
        // can bear on one clip: AssetHouse* gives the sort of screen for all rooms while
        // AssetHouse1 adds its own number of pairs. An event with frames="" is kept by a clip that
        // does not send it.
        const char* contracts;
        // Otherwise a whole line as listed() writes it: clip, colon, rule. Where the fault is in
        // loading or in the contracts themselves, a file name stands in the clip's place.
        const char* violation;  // empty: passes
    } cases[] = {
        {"a standard room passes",
         R"(<clip name="AssetHouse1" layout="room" pairs="3"><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/><contract name="AssetHouse1" pairs="3"/>)", ""},
        {"a room without bg",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="floor"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", "AssetHouse1: a room needs a child clip \"bg\""},
        {"a room whose bg is a button",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg" kind="hotspot" width="1" height="1"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", "AssetHouse1: the room's \"bg\" must be a clip, not a hotspot"},
        {"frame 17 outside the first outro",
         R"(<clip name="AssetHouse1" layout="room" ids="1 2" short="1"><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)",
         "AssetHouse1: frame 17 must lie inside the first outro segment, OUTRO1 (frames 4-5)"},
        {"a room that rests nowhere",
         R"(<clip name="AssetHouse1" frames="21"><segment label="INTRO1" from="2" to="11" event="FINISHED_INTRO"/>
            <segment label="OUTRO1" from="12" to="21" event="FINISHED_OUTRO"/><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", "AssetHouse1: frame 1 must stop"},
        {"an intro that forgets its event",
         R"(<clip name="AssetHouse1" frames="21"><stop frame="1"/><segment label="INTRO1" from="2" to="11"/>
            <segment label="OUTRO1" from="12" to="21" event="FINISHED_OUTRO"/><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)",
         "AssetHouse1: INTRO1 (frames 2-11) must send FINISHED_INTRO on its last frame 11"},
        {"a stop in the middle of a segment",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><stop frame="15"/><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", "AssetHouse1: OUTRO1 (frames 12-21) stops on frame 15 before its end"},
        {"an event where no segment ends",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><dispatch frame="5" event="FINISHED_OUTRO"/><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)",
         "AssetHouse1: FINISHED_OUTRO is sent on frame 5, which ends no outro segment"},
        {"the loader must not rest on frame 1",
         R"(<clip name="AssetLoadScene" frames="4"><stop frame="1"/><segment label="INTRO" from="2" to="3" event="FINISHED_INTRO"/>
            <segment label="OUTRO" from="4" to="4" event="FINISHED_OUTRO"/></clip>)",
         R"(<contract name="AssetLoadScene" screen="loader"/>)",
         "AssetLoadScene: frame 1 must not stop: the loader plays its intro by itself"},
        {"a cutscene plays on after its intro",
         R"(<clip name="AssetXMovie" frames="20"><stop frame="1"/><label name="INTRO" frame="2"/><dispatch frame="5" event="FINISHED_INTRO"/>
            <dispatch frame="12" event="MOVIE_COMPLETE"/><stop frame="12"/><segment label="OUTRO" from="13" to="20" event="FINISHED_OUTRO"/></clip>)",
         R"(<contract name="Asset*Movie" screen="cutscene" labels="INTRO OUTRO"/>
            <contract name="AssetXMovie"><event name="FINISHED_INTRO" frames="5" stop="false"/>
            <event name="MOVIE_COMPLETE" frames="12" stop="true"/><event name="UPDATE_SUBTITLE" frames=""/></contract>)", ""},
        {"events on the wrong frames",
         R"(<clip name="AssetXMovie" frames="20"><dispatch frame="7" event="UPDATE_SUBTITLE"/></clip>)",
         R"(<contract name="AssetXMovie"><event name="UPDATE_SUBTITLE" frames="7 9"/></contract>)",
         "AssetXMovie: UPDATE_SUBTITLE must be sent on frames 7 9, is sent on 7"},
        {"a required frame action",
         R"(<clip name="Sub" frames="15"><stop frame="1"/></clip>)",
         R"(<contract name="Sub"><frame n="15" stop="true" dispatch="FINISHED_OUTRO"/></contract>)", "Sub: frame 15 must stop"},
        {"a label on the wrong frame",
         R"(<clip name="AssetHouse1" layout="room" plainIntro="2" pairs="1"><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse1" pairs="1"/>)", "AssetHouse1: the label \"INTRO1\" must be on frame 2, is on 4"},
        {"a missing child under bg",
         R"(<clip name="R"><child name="bg"><child name="hook"/></child></clip>)",
         R"(<contract name="R"><child path="bg/hook" kind="clip"/><child path="bg/door" kind="button"/></contract>)",
         "R: needs a child \"bg/door\""},
        {"an optional child may be absent",
         R"(<clip name="R"><child name="bg"/></clip>)", R"(<contract name="R"><child path="bg/exitbtn" optional="true"/></contract>)", ""},
        {"a child of the wrong kind",
         R"(<clip name="R"><child name="bg"><child name="door" kind="text"/></child></clip>)",
         R"(<contract name="R"><child path="bg/door" kind="button"/></contract>)", "R: child \"bg/door\" must be a button, is a text"},
        {"an arrow that is not the arrow symbol",
         R"(<clip name="R"><child name="btn01" kind="hotspot" width="4" height="4"/></clip>)",
         R"(<contract name="R"><child path="btn01" kind="button" symbol="NavigateButton"/></contract>)",
         "R: child \"btn01\" must be a NavigateButton, is declared in place"},
        {"per-language frames",
         R"(<clip name="T"><child name="title"><label name="cn" frame="1"/></child></clip>)",
         R"(<contract name="T"><child path="title" labels="cn en"/></contract>)", "T: child \"title\" needs the label \"en\""},
        {"a child hidden on a state frame",
         R"(<clip name="L" frames="2"><child name="labelText" kind="text"><key frame="1"/><key frame="2" visible="false"/></child></clip>)",
         R"(<contract name="L"><child path="labelText" visibleAt="1 2"/></contract>)", "L: child \"labelText\" must be shown on frame 2"},
        {"a clip the game needs is missing",
         R"(<clip name="Other"/>)", R"(<contract name="AssetSubtitle"/>)", "AssetSubtitle: no such clip (the game needs it)"},
        {"a pending clip may be missing",
         R"(<clip name="Other"/>)", R"(<contract name="AssetStartScene" pending="true"/>)", ""},
        {"a symbol of the wrong kind",
         R"(<clip name="NavigateButton"/>)", R"(<contract name="NavigateButton" kind="button"/>)",
         "NavigateButton: must be a button, is a clip"},
        {"more pairs than the contract says",
         R"(<clip name="AssetHouse1" layout="room" pairs="3"><child name="bg"/></clip>)",
         R"(<contract name="AssetHouse1" pairs="2"/>)", "AssetHouse1: has the segment INTRO3 beyond the contract's 2 pairs"},
        {"two children of one name",
         R"(<clip name="R"><child name="a"/><child name="a"/></clip>)", R"(<contract name="R"/>)",
         "clips/Case.xml:1: a child named \"a\" is declared twice in this clip"},
        {"a door covered by a decoration",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="door" kind="hotspot" x="100" y="100" width="40" height="80"/>
              <child><child kind="shape"><rect x="90" y="90" width="100" height="100" opacity="0.2"/></child></child>
            </child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)",
         "AssetHouse1: \"bg/door\" cannot be tapped at its centre (120, 140): \"bg/(unnamed clip)\" takes the tap "
         "(taps=\"through\" lets taps pass a decoration)"},
        {"a decoration that lets taps through",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="door" kind="hotspot" x="100" y="100" width="40" height="80"/>
              <child taps="through"><child kind="shape"><rect x="90" y="90" width="100" height="100" opacity="0.2"/></child></child>
            </child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", ""},
        {"an object far off the stage",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="key" kind="hotspot" x="5000" y="100" width="40" height="80"/></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", "AssetHouse1: \"bg/key\" lies off the stage at rest (at 5000, 100)"},
        {"an object just outside the stage may wait there",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="key" kind="hotspot" x="-60" y="100" width="40" height="80"/></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", ""},
        {"a hotspot too small for a fingertip",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="switch" kind="hotspot" x="100" y="100" width="27" height="60"/></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room" fingertip="44"/>)",
         "AssetHouse1: \"bg/switch\" takes taps over 27 x 60 stage units round (114, 130); a fingertip needs 44 x 44 "
         "(a small drawing takes a larger tap area)"},
        {"a small drawing with a larger tap area",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="key" art="box.svg" hit="rect -20 -20 50 50"/></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room" fingertip="44"/>)", ""},
        {"a drawn button in the subtitle line's band",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="backBtn" kind="button" x="112" y="352"><up><child kind="shape"><circle cx="0" cy="0" r="27"/></child></up></child>
              <child name="door" kind="hotspot" x="300" y="300" width="60" height="100"/></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room" subtitleBand="360"/>)",
         "AssetHouse1: \"bg/backBtn\" takes taps down to y 379, inside the subtitle line's band (from y 360): the line "
         "would be drawn through it"},
        {"a glow over nothing the player can tap",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="door" kind="hotspot" x="400" y="100" width="60" height="100"/>
              <child name="glow" taps="through"><child kind="shape"><ellipse x="100" y="300" width="90" height="40" opacity="0.3"/></child></child>
            </child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)",
         "AssetHouse1: \"bg/glow\" lets taps through to nothing the player can tap at its centre (145, 320) nor over a "
         "third of its box: a decoration that draws the eye lies over what it shows"},
        {"a veil over the whole stage is no cue",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="shadow" taps="through"><child kind="shape"><rect x="0" y="0" width="600" height="400" opacity="0.8"/></child></child>
            </child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/>)", ""},
        {"a lamp that takes taps",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="light"><child kind="shape"><circle cx="300" cy="70" r="12"/></child></child></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/><contract name="AssetHouse1"><child path="bg/light" lamp="true"/></contract>)",
         "AssetHouse1: \"bg/light\" only shows a state: it must let taps through to what lies under it"},
        {"a lamp that lets taps through may stand over nothing",
         R"(<clip name="AssetHouse1" layout="room" pairs="1"><child name="bg">
              <child name="light" taps="through"><child kind="shape"><circle cx="300" cy="70" r="12"/></child></child></child></clip>)",
         R"(<contract name="AssetHouse*" screen="room"/><contract name="AssetHouse1"><child path="bg/light" lamp="true"/></contract>)", ""},
        {"a way back out of its place",
         R"(<clip name="R"><child name="bg"><child name="backBtn" kind="hotspot" x="488" y="352" width="50" height="50" scale="1.15" rotation="90"/></child></clip>)",
         R"(<contract name="R"><child path="bg/backBtn" at="112 326" rotation="90" scale="1"/></contract>)",
         "R: child \"bg/backBtn\" must stand at 112, 326, stands at 488, 352"},
        {"a way back at its size",
         R"(<clip name="R"><child name="bg"><child name="backBtn" kind="hotspot" x="112" y="326" width="50" height="50" scale="1.15" rotation="90"/></child></clip>)",
         R"(<contract name="R"><child path="bg/backBtn" at="112 326" rotation="90" scale="1"/></contract>)",
         "R: child \"bg/backBtn\" must be at scale 1, is at 1.15"},
        {"a set of clips the game does not know",
         R"(<clip name="R"/>)", R"(<contract set="chairs"/>)",
         "contracts.xml: contract set=\"chairs\": the game knows no such set of clips"},
        {"a sort of screen the game does not know",
         R"(<clip name="R"/>)", R"(<contract name="R" screen="garden"/>)",
         "contracts.xml: contract \"R\": screen=\"garden\" is not a known sort of screen (loader, title, room, cutscene)"},
        {"loading problems are violations",
         R"(<clip name="R"><child name="x" symbol="Missing"/></clip>)", R"(<contract name="R"/>)",
         "clips/Case.xml:1: no symbol named \"Missing\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TraceCatcher quiet;
        // A library for each row, since many rows reuse the names AssetHouse1 and R and would
        // clash as repeated definitions.
        ClipLibrary lib;
        // The result is left unchecked because some rows are meant to load with problems, such as
        // the missing symbol; checkContent has to turn those into violations.
        lib.loadText(c.clips, "clips/Case.xml", fixtures() / "basic");
        // The last argument is the name that faults in the contracts are reported under, as in the
        // rows that expect "contracts.xml: contract ...". The first piece must be a std::string,
        // because two plain literals cannot be added.
        CheckReport r = checkContent(lib, std::string("<contracts>") + c.contracts + "</contracts>", "contracts.xml");
        // Tests for an empty string, not for null: a row with nothing to report must give "", as a
        // null pointer would be read through here.
        if (!*c.violation) {
            // Stricter than the other branch: a passing row may have no violation whatever, not
            // merely lack a certain one.
            EXPECT_TRUE(r.ok()) << listed(r);
        } else {
            // The added newline pins the end of the rule. Without it "must be shown on frame 2"
            // would also be found in a report about frame 21, and "frame 1 must stop" in any
            // longer rule that starts that way. Other violations may stand beside the expected
            // one, since a single faulty clip can break several rules.
            EXPECT_NE(listed(r).find(std::string(c.violation) + "\n"), std::string::npos) << listed(r);
        }
    }
}

// The star stands for any run of characters, also none: AssetHouse* takes AssetHouse itself, and *
// takes the empty name. The question mark stands for exactly one, so Asset? takes Asset1 but not
// Asset12. The pattern must cover the whole name: AssetHookMovies fails on its last letter and
// House12 on its beginning.
TEST(ContentCheck, NamePatterns) {
    struct Case {
        const char *pattern, *name;
        bool match;
    } cases[] = {{"AssetHouse*", "AssetHouse12", true}, {"AssetHouse*", "AssetHouse", true},
                 {"AssetHouse*", "House12", false},     {"Asset*Movie", "AssetHookMovie", true},
                 {"Asset*Movie", "AssetHookMovies", false}, {"Asset?", "Asset1", true},
                 {"Asset?", "Asset12", false},           {"*", "", true}};
    // Pattern first, then name: both are plain strings, so swapping them would still compile and
    // quietly test something else.
    for (auto& c : cases) EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
