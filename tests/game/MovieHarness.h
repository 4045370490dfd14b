#pragma once
// Cutscene clips for the tests: the shipped ones where they exist, small stand-ins elsewhere
// with the events on the frames the cutscene contract gives (content/contracts.xml) and a
// "skipBtn" where the cutscene has one. The table below is written from the contract, apart
// from the game's code.
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"

namespace movies {

struct ClipEvents {
    std::string cutscene;
    std::vector<int> introEnd;   // "FINISHED_INTRO"
    std::vector<int> subtitles;  // "UPDATE_SUBTITLE"
    int complete;                // "MOVIE_COMPLETE"; 0: none
    int outroEnd;                // "FINISHED_OUTRO"
    bool skip;
};

inline const std::vector<ClipEvents>& clipEvents() {
    static const std::vector<ClipEvents> t = {
        {"IntroductionMovie", {14}, {}, 0, 50, true},
        {"HookMovie", {14}, {}, 110, 112, true},
        {"HouseUnlockMovie", {14}, {}, 82, 84, true},
        {"ReleaseDogMovie", {14}, {}, 164, 166, true},
        {"EatMovie", {14}, {}, 68, 70, true},
        {"DogDrunkMovie", {14}, {}, 92, 94, true},
        {"KichenBrokenMovie", {14}, {}, 140, 142, true},
        {"HiddenMovie", {14}, {}, 238, 240, true},
        {"BeAttackMovie", {14}, {}, 176, 178, true},
        {"WakeUpMovie", {14}, {72, 135, 233}, 335, 337, true},
        {"DeadManMovie", {14}, {}, 104, 106, true},
        {"GetWaterMovie", {14}, {}, 93, 95, true},
        {"ShowPadMovie", {14}, {}, 189, 191, true},
        {"ShowSlotMovie", {14, 109}, {}, 133, 135, true},
        {"OpenMirrorMovie", {14}, {}, 189, 191, true},
        {"OldGuyMovie", {3}, {}, 114, 116, true},
        {"OldGuyTalkMovie", {14}, {23}, 142, 144, true},
        {"OldGuyTalkMoreMovie", {14}, {23}, 93, 95, true},
        {"EndingMovie", {14}, {64, 97, 172, 322, 377}, 475, 477, false},
        {"CreditMovie", {3}, {}, 418, 420, false},
    };
    return t;
}

// One clip with those events: frame 1 stops, "INTRO" on 2, the body plays on after the intro
// (the introduction's stops on its letter), "OUTRO" after the body.
inline std::string standInClip(const std::string& clipName, const ClipEvents& e) {
    std::ostringstream x;
    bool waits = e.complete == 0;  // the introduction waits on its letter
    int outro = waits ? e.outroEnd - 10 : e.complete + 1;
    x << "<clip name=\"" << clipName << "\" frames=\"" << e.outroEnd << "\">"
      << "<label name=\"INTRO\" frame=\"2\"/><label name=\"OUTRO\" frame=\"" << outro << "\"/>"
      << "<stop frame=\"1\"/>";
    for (size_t i = 0; i < e.introEnd.size(); ++i) {
        if (waits && i == 0) x << "<stop frame=\"" << e.introEnd[i] << "\"/>";
        x << "<dispatch frame=\"" << e.introEnd[i] << "\" event=\"FINISHED_INTRO\"/>";
    }
    for (int f : e.subtitles) x << "<dispatch frame=\"" << f << "\" event=\"UPDATE_SUBTITLE\"/>";
    if (e.complete)
        x << "<stop frame=\"" << e.complete << "\"/><dispatch frame=\"" << e.complete << "\" event=\"MOVIE_COMPLETE\"/>";
    x << "<stop frame=\"" << e.outroEnd << "\"/><dispatch frame=\"" << e.outroEnd << "\" event=\"FINISHED_OUTRO\"/>";
    x << "<child name=\"picture\" kind=\"shape\" fill=\"#223344\"><rect x=\"0\" y=\"0\" width=\"600\" height=\"400\"/></child>";
    if (e.cutscene == "IntroductionMovie")
        x << "<child name=\"letter\" frames=\"2\"><label name=\"cn\" frame=\"1\"/><label name=\"en\" frame=\"2\"/>"
          << "<stop frame=\"1 2\"/></child>";
    if (e.cutscene == "CreditMovie")
        x << "<child name=\"credittext\" frames=\"20\"><label name=\"cn\" frame=\"1\"/><label name=\"en\" frame=\"11\"/>"
          << "<stop frame=\"10 20\"/></child>";
    if (e.skip) x << "<child name=\"skipBtn\" kind=\"hotspot\" x=\"500\" y=\"340\" width=\"80\" height=\"40\"/>";
    x << "</clip>\n";
    return x.str();
}

inline void loadMovieStandIns() {
    static bool loaded = [] {
        std::ostringstream x;
        x << "<library>\n";
        for (auto& e : clipEvents()) x << standInClip("Asset" + e.cutscene, e);
        // A clip that cues one line more than the wake-up's text has.
        ClipEvents extra = clipEvents()[9];
        extra.subtitles.push_back(300);
        x << standInClip("TestExtraCueMovie", extra);
        x << "</library>\n";
        auto sink = eng::setTraceSink([](std::string_view) {});  // shipped names keep theirs, quietly
        eng::ClipLibrary::shared().loadText(x.str(), "clips/MovieStandIns.xml", eng::ClipLibrary::contentDirectory());
        eng::setTraceSink(sink);
        return true;
    }();
    (void)loaded;
}

}  // namespace movies
