// preview: look at any clip without writing code. See the usage text below, or the README.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/display/MovieClip.h"
#include "engine/services/Services.h"
#include "game/content/RoomLayout.h"
#include "tools/preview/Facts.h"
#include "tools/preview/Preview.h"
#include "tools/preview/Window.h"

namespace {

// Command-line front end of the preview tool: arguments become one mode with its options, and each
// mode is then carried out by a function of the preview namespace. Control runs from main into
// run, which parses everything first, installs a files service for the content folder, loads the
// clip library from it and only then branches on the mode. That order matters because the modes
// work on the loaded library. Exit codes are 2 for a bad command line, 1 for a request that cannot
// be met and 0 for success, while window mode returns its own.
const char* kUsage =
    "usage:\n"
    "  preview CLIP [--frame N | --label NAME] [--lang cn|en] [--scale S] [--no-outlines] [--out FILE]\n"
    "      draws the clip (at rest unless a frame or label is given) into a PNG, 1200 x 800 times S,\n"
    "      with buttons, hotspots and clips outlined and named, and reports for each named object\n"
    "      whether a tap at its centre reaches it (default FILE: out/preview/CLIP.png)\n"
    "  preview --sheet [PATTERN] [--lang cn|en] [--columns N] [--outlines] [--out FILE]\n"
    "      every clip matching PATTERN (default AssetHouse*; * and ? are wildcards) at rest on one\n"
    "      contact sheet (default FILE: out/preview/sheet.png)\n"
    "  preview --window CLIP [--frame N | --label NAME] [--lang cn|en]\n"
    "      shows the clip in a window: space plays or pauses, right and left step a frame, home\n"
    "      goes to frame 1, L jumps to the next label, H shows or hides the outlines, R reloads\n"
    "      the content folder from disk, Esc quits\n"
    "  preview --list [PATTERN]      the clips of the content folder\n"
    "  preview --facts ROOM [--lang cn|en]\n"
    "      a room's facts in one view: its exits and doors with their rules, its ways in, the items\n"
    "      it gives and takes, the fields it reads and writes, its text lines and its clip's named\n"
    "      children\n"
    "common: --content DIR (the content folder; default the game's own)\n";

// Returns the exit code instead of exiting, so run can write "return usage(...)" and unwind
// normally.
int usage(const std::string& why) {
    std::fprintf(stderr, "preview: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// For well-formed commands that cannot be carried out, so the reason is printed without the long
// usage text.
int fail(const std::string& why) {
    std::fprintf(stderr, "preview: %s\n", why.c_str());
    return 1;
}

// Accepts a whole decimal number within a million either way and leaves out untouched otherwise.
// "12x" fails because end stops at the x; an empty string needs its own test, since there *end is
// already the terminator. The range check also catches strtol's clamped overflow and makes the
// cast to int lossless.
bool parseInt(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < -1000000 || v > 1000000) return false;
    out = int(v);
    return true;
}

}  // namespace

// Options are parsed whatever the mode, and those the chosen mode has no use for are ignored. If
// several mode options are given, the last one wins.
int run(int argc, char** argv) {
    enum class Mode { Render, Sheet, Window, List, Facts } mode = Mode::Render;
    std::string clip, out, lang, content, pattern;
    preview::Pose pose;
    double scale = 1;
    int columns = 4, frames = -1;
    bool outlines = true, sheetOutlines = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances i, so the loop does not read
        // it again as an option. It may start with a dash: "--frame -3" gets through to the range
        // check. False when the option is the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--sheet") mode = Mode::Sheet;
        else if (a == "--window") mode = Mode::Window;
        else if (a == "--list") mode = Mode::List;
        else if (a == "--facts") mode = Mode::Facts;
        else if (a == "--frame") {
            if (!value(v) || !parseInt(v, pose.frame)) return usage("--frame takes a frame number");
            // Frame 0 stands for "not given" in Pose, so it must not come in from the command
            // line.
            if (pose.frame < 1) return fail("frames count from 1, not " + v);
        } else if (a == "--label") {
            if (!value(pose.label) || pose.label.empty()) return usage("--label takes a label name");
        } else if (a == "--lang") {
            if (!value(lang) || (lang != "cn" && lang != "en")) return usage("--lang takes cn or en");
        } else if (a == "--scale") {
            if (!value(v)) return usage("--scale takes a number");
            char* end = nullptr;
            scale = std::strtod(v.c_str(), &end);
            // The range is tested in the positive and then negated so that NaN is refused too. An
            // empty value parses as 0 and falls below 0.1.
            if (*end || !(scale >= 0.1 && scale <= 4)) return usage("--scale takes a number from 0.1 to 4");
        } else if (a == "--columns") {
            if (!value(v) || !parseInt(v, columns) || columns < 1 || columns > 64)
                return usage("--columns takes a number from 1 to 64");
        } else if (a == "--frames") {  // window: quit after that many frames (for unattended runs)
            if (!value(v) || !parseInt(v, frames) || frames < 1) return usage("--frames takes a positive number");
        } else if (a == "--screenshot") {  // window: write what it shows when it closes
            if (!value(screenshot)) return usage("--screenshot takes a file name");
        } else if (a == "--no-outlines") outlines = false;
        else if (a == "--outlines") sheetOutlines = true;
        else if (a == "--out") {
            if (!value(out)) return usage("--out takes a file name");
        } else if (a == "--content") {
            if (!value(content)) return usage("--content takes a folder");
        } else if (!a.empty() && a[0] != '-' && clip.empty()) clip = a;
        else return usage("unknown argument " + a);
    }
    if (!pose.label.empty() && pose.frame) return usage("give --frame or --label, not both");
    std::filesystem::path folder = content.empty() ? preview::defaultContentFolder() : std::filesystem::path(content);
    if (!std::filesystem::is_directory(folder / "clips")) return fail("no content folder at " + folder.string());
    // Works on a copy of the installed services and replaces only files, so the others stay as
    // they were.
    eng::Services services = eng::services();
    services.files = std::make_shared<eng::FolderFiles>(folder.string());
    eng::installServices(services);

    auto lib = preview::loadContent(folder);
    // Errors from creating the folder are dropped; in render mode a missing folder shows up as a
    // failed write.
    auto ensureDir = [](const std::string& file) {
        std::filesystem::path p(file);
        if (p.has_parent_path()) {
            std::error_code ec;
            std::filesystem::create_directories(p.parent_path(), ec);
        }
    };

    if (mode == Mode::List) {
        for (auto& n : preview::matchingClips(*lib, clip.empty() ? "*" : clip)) std::cout << n << '\n';
        return 0;
    }
    if (mode == Mode::Sheet) {
        preview::SheetOptions o;
        if (!clip.empty()) o.pattern = clip;
        o.lang = lang;
        o.columns = columns;
        o.outlines = sheetOutlines;
        // With --lang cn this gives out/preview/sheet-cn.png, so sheets in different languages do
        // not overwrite each other.
        if (out.empty()) out = "out/preview/sheet" + (lang.empty() ? "" : "-" + lang) + ".png";
        ensureDir(out);
        std::string why;
        int n = preview::writeSheet(*lib, o, out, std::cout, why);
        if (n == 0) return fail(why);
        preview::SheetSize s = preview::sheetSize(n, columns);
        std::cout << "wrote " << out << " (" << n << " clips, " << s.width << " x " << s.height << ")\n";
        return 0;
    }
    // List and sheet modes have default patterns and are done by now; the remaining modes need a
    // name.
    if (clip.empty()) return usage(mode == Mode::Facts ? "name a room" : "name a clip");
    if (mode == Mode::Facts) {
        if (!preview::printRoomFacts(clip, std::cout, lang.empty() ? "en" : lang)) return fail("no room is called " + clip);
        return 0;
    }
    if (mode == Mode::Window) {
        preview::WindowOptions o;
        o.clip = clip;
        o.pose = pose;
        o.lang = lang;
        o.folder = folder;
        o.frames = frames;
        o.screenshot = screenshot;
        o.scale = scale;
        // Ownership of the library passes to the window, so lib is empty from here on.
        return preview::runWindow(std::move(lib), o);
    }

    preview::Staged staged;
    std::string why;
    if (!preview::stage(*lib, clip, pose, lang, staged, why)) return fail(why);
    // The entries hold raw pointers to objects of the staged clip, so staged must outlive named.
    // The survey runs even with outlines off, because the report below needs it.
    auto named = preview::survey(*lib, clip, *staged.object);
    if (out.empty()) {
        // Frame 12 in English gives CLIP-f12-en.png; a clip at rest with no language gets no
        // suffix.
        std::string suffix = !pose.label.empty() ? "-" + pose.label : pose.frame ? "-f" + std::to_string(pose.frame) : "";
        if (!lang.empty()) suffix += "-" + lang;
        out = "out/preview/" + clip + suffix + ".png";
    }
    ensureDir(out);
    // Rounded, not truncated: a scale of 0.333 gives 399.6 by 266.4, hence 400 x 266.
    int w = int(std::lround(1200 * scale)), h = int(std::lround(800 * scale));
    if (!preview::renderPng(staged, outlines ? &named : nullptr, w, h, out)) return fail("cannot write " + out);
    std::cout << clip << " at frame " << staged.frame;
    // The staged object need not be a movie clip, and only a movie clip has a label to show.
    if (auto* mc = dynamic_cast<eng::MovieClip*>(staged.object.get()); mc && !mc->currentLabel().empty())
        std::cout << " (" << mc->currentLabel() << ")";
    std::cout << ": " << named.size() << " named objects, a tap at the centre of each:\n";
    preview::printReport(std::cout, named);
    std::cout << "wrote " << out << " (" << w << " x " << h << ")\n";
    return 0;
}

int main(int argc, char** argv) {
    game::installRoomLayout();  // before any room clip is built
    int rc = run(argc, argv);
    // Everything is written; freeing the caches of art and fonts would only take time.
    std::fflush(nullptr);
    // _Exit runs no static destructors or exit handlers and need not flush streams, hence the
    // fflush before it. The locals of run are already destroyed, since run returned normally.
    std::_Exit(rc);
}
