#pragma once
// The house headless: the game booted from its root, room clips for every room (the shipped
// ones where they exist, small stand-ins with the named hotspots elsewhere), and the exit
// table as the rooms are meant to behave, written here independently of the game's own.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/services/Trace.h"
#include "game/managers/SceneRegistry.h"
#include "game/scenes/LoadScene.h"

namespace house {

// One exit: from, hotspot, to, out, in, and the flags that must be set for it to lead on.
struct ExitRow {
    // out and in stay text because they are used as label suffixes and intro ids: out 2 and in 1
    // mean leaving by OUTRO2 and arriving by INTRO1.
    std::string from, hotspot, to, out, in;
    std::vector<std::string> needs;
};

// Columns are split on whitespace, with any flags after the fifth. A hotspot may have several rows
// when flags change its target: padbtn in House32 leads to House32_0 with isMirrorDown alone, and
// to House32_2 once isSlotShown is set too.
inline const char* kExitTable = R"(
House01 door1Btn House02 2 1 isHouseDoorUnlock
House01 btn01 House13 3 1
House01 btn02 House11 4 2
House01 lockbtn House01_0 1 1
House01_0 backBtn House01 1 1
House02 door1Btn House01 1 2 isHouseDoorUnlock
House02 door2Btn House05 3 1
House02 btn01 House03 2 1
House02 btn02 House06 4 1
House03 btn01 House02 1 2
House03 doorBtn01 House11 3 1 isFrontDoorUnlock
House03 doorBtn02 House04 2 1 isKey0 isUnlock0
House04 doorBtn House03 1 2
House04 btn01 House04_0 2 2
House04_0 backBtn House04 2 2
House05 doorBtn House02 1 3
House06 doorBtn House14 2 1 isKey1 isUnlock1
House06 btn01 House02 1 4
House06 btn02 House07 3 1
House07 doorbtn01 House19 3 1 isKey3 isUnlock3
House07 doorbtn02 House16 3 3 isKey2 isUnlock2
House07 btn01 House06 1 3
House07 btn02 House08 2 1
House08 doorbtn House22 3 2
House08 btn01 House09 2 1
House08 btn02 House07 1 2
House08 btn03 House08_0 2 1 isDogDown
House08_0 backBtn House08 1 2
House09 doorbtn01 House23 4 1 isKey5 isUnlock5
House09 doorbtn02 House24 3 1 isKey4 isUnlock4
House09 btn01 House10 2 1
House09 btn02 House08 1 2
House10 doorbtn01 House29 3 3 isKey6 isUnlock6
House10 btn01 House09 1 2
House11 btn01 House01 2 4
House11 btn02 House12 3 1
House11 doorBtn House03 1 3 isFrontDoorUnlock
House12 btn01 House11 1 3
House12 btn02 House12_0 2 1
House12_0 backBtn House12 1 2
House13 btn01 House01 1 3
House13 doorBtn House17 2 1 isKichenUnlock
House14 doorBtn House06 1 2
House14 doorbtn02 House15 3 1 isSilverKey isSilverUnlock
House14 btn01 House14_0 2 1
House14 btn02 House14_1 2 1
House14_0 backBtn House14 1 2
House14_1 backBtn House14 1 2
House15 doorbtn House14 1 3
House15 btn01 House15_0 2 1
House15_0 backBtn House15 1 2
House16 btn01 House18 2 1
House16 btn02 House17 1 2
House16 doorBtn House07 3 3
House17 btn01 House16 2 1
House17 btn02 House17_0 3 1
House17 doorBtn House13 1 2 isKichenUnlock
House17_0 backBtn House17 1 3
House18 btn01 House16 1 2
House19 btn01 House07 1 3
House19 btn02 House20 2 2
House19 btn03 House19_0 3 1
House19_0 backBtn House19 1 3
House20 btn01 House19 2 2
House20 btn02 House21 1 1
House21 btn01 House20 1 1
House22 btn01 House08 2 3
House22 btn02 House22_0 1 1
House22_0 backBtn House22 1 1
House23 btn01 House09 1 4
House24 btn01 House09 1 3
House24 btn02 House25 3 1
House24 btn03 House27 2 1
House25 btn01 House24 1 3
House25 btn02 House26 2 1
House26 btn01 House25 1 2
House27 btn01 House24 1 2
House27 btn02 House28 2 1
House28 btn01 House27 1 2
House28 btn02 House28_0 1 1
House28_0 backBtn House28 1 1
House29 btn01 House30 1 2
House29 btn02 House32 2 2
House29 btn03 House10 3 3
House30 btn01 House29 2 1
House30 btn02 House31 3 2
House31 btn01 House30 2 3
House31 doc House30 1 1 isOldGuyShown
House32 btn01 House29 2 2
House32 mirrorbtn House32_1 1 1 isMirrorDown
House32 padbtn House32_0 1 1 isMirrorDown
House32 padbtn House32_2 1 1 isMirrorDown isSlotShown
House32_0 backBtn House32 1 1
House32_1 backBtn House32 1 1
House32_2 backBtn House32 1 1
)";

inline std::vector<ExitRow> exitTable() {
    std::vector<ExitRow> rows;
    std::istringstream in(kExitTable);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        ExitRow r;
        // The raw string opens with a newline, so the first line read is empty and is skipped
        // here. A row with fewer than five words is dropped just as silently, and its exit then
        // goes untested.
        if (!(w >> r.from >> r.hotspot >> r.to >> r.out >> r.in)) continue;
        // Takes whatever words remain; a row with none leaves needs empty, meaning the exit is
        // open on a fresh record.
        for (std::string f; w >> f;) r.needs.push_back(f);
        rows.push_back(r);
    }
    return rows;
}

// The segment layout of every room clip, as its layout attributes.
inline const std::vector<std::pair<std::string, std::string>>& roomLayouts() {
    static const std::vector<std::pair<std::string, std::string>> l = {
        {"House01", "plainIntro=\"2\" pairs=\"4\""}, {"House01_0", "pairs=\"1\""}, {"House02", "pairs=\"4\""},
        {"House03", "pairs=\"3\""}, {"House04", "pairs=\"2\""}, {"House04_0", "ids=\"2\""},
        {"House05", "pairs=\"1\""}, {"House06", "pairs=\"3\""}, {"House07", "pairs=\"3\""},
        {"House08", "pairs=\"3\""}, {"House08_0", "pairs=\"1\""}, {"House09", "pairs=\"4\""},
        {"House10", "pairs=\"3\""}, {"House11", "pairs=\"3\""}, {"House12", "pairs=\"2\""},
        {"House12_0", "pairs=\"1\""}, {"House13", "pairs=\"3\""}, {"House14", "pairs=\"3\""},
        {"House14_0", "pairs=\"1\""}, {"House14_1", "pairs=\"1\""}, {"House15", "pairs=\"2\""},
        {"House15_0", "pairs=\"1\""}, {"House16", "pairs=\"3\""}, {"House17", "pairs=\"3\""},
        {"House17_0", "pairs=\"1\""}, {"House18", "pairs=\"2\""}, {"House19", "pairs=\"3\""},
        {"House19_0", "pairs=\"1\""}, {"House20", "pairs=\"2\""}, {"House21", "pairs=\"1\""},
        {"House22", "pairs=\"2\""}, {"House22_0", "pairs=\"1\""}, {"House23", "pairs=\"1\""},
        {"House24", "pairs=\"4\""}, {"House25", "pairs=\"2\""}, {"House26", "pairs=\"1\""},
        {"House27", "pairs=\"2\""}, {"House28", "pairs=\"1\""}, {"House28_0", "pairs=\"1\""},
        {"House29", "pairs=\"3\""}, {"House30", "pairs=\"3\""}, {"House31", "pairs=\"2\""},
        {"House32", "pairs=\"2\""}, {"House32_0", "pairs=\"1\""}, {"House32_1", "pairs=\"2\" short=\"2\""},
        {"House32_2", "pairs=\"1\""},
    };
    return l;
}

// Stand-in clips for the rooms not drawn yet: every hotspot of the exit table (and House10's
// dead door) as a tappable box in "bg". A room whose clip ships keeps the shipped one.
inline void loadRoomStandIns() {
    // The initialiser of a static runs on the first call only, so later House objects in the same
    // process do not load the clips again.
    static bool loaded = [] {
        std::map<std::string, std::vector<std::string>> spots;
        for (auto& r : exitTable()) {
            auto& v = spots[r.from];
            // Keeps one box per name, in table order: the two padbtn rows of House32 give a single
            // hotspot.
            if (std::find(v.begin(), v.end(), r.hotspot) == v.end()) v.push_back(r.hotspot);
        }
        // This door leads nowhere and so has no row in the exit table; without this entry a test
        // would have nothing to tap.
        spots["House10"].push_back("doorbtn02");
        std::ostringstream x;
        x << "<library>\n";
        for (auto& [room, attrs] : roomLayouts()) {
            // Two clips per room: the outer one carries the segment layout, and its child named
            // "bg" points at the second, which holds the hotspots. That nesting is what makes the
            // path "bg/" plus a hotspot name resolve in tap().
            x << "<clip name=\"Asset" << room << "\" layout=\"room\" " << attrs << ">"
              << "<child name=\"bg\" symbol=\"StandIn." << room << ".bg\"/></clip>\n";
            x << "<clip name=\"StandIn." << room << ".bg\">";
            int i = 0;
            for (auto& s : spots[room]) {
                // Five boxes to a row, in steps of 115 and 120, so boxes of 90 never overlap and a
                // tap meets one hotspot. The fourth in House01, lockbtn, has i = 3 and lands at x
                // 365, y 20.
                x << "<child name=\"" << s << "\" kind=\"hotspot\" x=\"" << 20 + (i % 5) * 115 << "\" y=\""
                  << 20 + (i / 5) * 120 << "\" width=\"90\" height=\"90\"/>";
                ++i;
            }
            x << "</clip>\n";
        }
        x << "</library>\n";
        auto& lib = eng::ClipLibrary::shared();
        auto sink = eng::setTraceSink([](std::string_view) {});  // shipped names keep theirs, quietly
        lib.loadText(x.str(), "clips/RoomStandIns.xml", eng::ClipLibrary::contentDirectory());
        // setTraceSink hands back the sink it replaces, so only this one load is muted.
        eng::setTraceSink(sink);
        return true;
    }();
    (void)loaded;
}

// Collects trace lines while it lives.
struct TraceCapture {
    std::vector<std::string> lines;
    // Captures may nest, provided they end in reverse order, as each puts back the sink it found.
    eng::TraceSink previous;
    TraceCapture() {
        // The sink holds this object's address, so a capture must stay where it was built. Each
        // line is copied into a string of its own, as a view does not own its text.
        previous = eng::setTraceSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~TraceCapture() { eng::setTraceSink(previous); }
    std::string joined() const {
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
};

// The booted game with the house loaded.
struct House : harness::BootedGame {
    House() {
        loadRoomStandIns();
        driver.runUntilIdle();
    }
    game::SceneManager& manager() { return game::SceneManager::getInstance(); }
    game::GameStatus& status() { return game::GameStatus::getInstance(); }
    // With no current scene this gives an empty string, so a comparison with a room name fails
    // plainly instead of throwing.
    std::string current() { return manager().currentSceneId().value_or(""); }
    std::shared_ptr<game::Scene> shown() { return manager().inScene(); }

    // The flag is plain text here, so the compiler does not catch a misspelt name as it does with
    // the constants.
    void set(const std::string& flag, bool v = true) { status().setField(flag, v); }
    // Enters a room straight from whatever is shown, by the given intro, and waits for rest.
    bool enter(const std::string& room, const std::string& inId = {}, const std::string& roomId = {}) {
        auto scene = game::SceneRegistry::getInstance().create(game::SceneRegistry::kHousePackage + room, roomId);
        // An unknown room gives a null scene, which is caught before it reaches the manager.
        if (!scene || !manager().switchDirect(scene, "", inId)) return false;
        driver.runUntilIdle();
        // Being current is not enough: the room must also be on the stage and accept mouse input,
        // or the next tap could not work.
        return current() == room && shown()->stage() && shown()->mouseChildren();
    }
    // Does not run the driver on, so a test can check the outro just started before it calls
    // runUntilIdle().
    bool tap(const std::string& hotspot) { return driver.tapPath("bg/" + hotspot); }
    std::string subtitle() { return text().shownText(); }
    // The expected text comes from the same manager as the shown one, so tests name a key and not
    // its wording.
    std::string line(const char* key) { return text().getDiaSubtitle(key); }
};

}  // namespace house
