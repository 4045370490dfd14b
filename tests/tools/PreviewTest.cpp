// The preview tool: its pictures, its reachability report, its contact sheet, its command line
// and the window mode's actions, driven headless.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/display/MovieClip.h"
#include "tools/preview/Preview.h"
#include "tools/preview/Viewer.h"

namespace {

namespace fs = std::filesystem;

// Checks the preview tool at three levels: by calling its functions in process, by running the
// built command through a shell, and by driving its window viewer on a headless stage. In process,
// stage() builds a clip at a chosen frame and language into a Staged, survey() lists that clip's
// named objects with what a tap reaches, and the report and picture functions work from those two
// results. The command tests compare exit status, standard output and standard error. Files
// written along the way go into a temporary folder that lasts as long as its TempDir object.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps apart the folders made within one process.
        path = fs::temp_directory_path() / ("preview-test-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter()++));
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code form reports a failed removal through ec; the other form would throw, and
        // an exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The static lives inside a function so that every TempDir shares one number without a
    // definition outside the struct.
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Owns the surface for its lifetime. Cairo hands back a surface object even when the file can't be
// read, with the failure in its status, so the destructor needs no null check but ok() has to be
// asked before any size or pixel is used.
struct Png {
    cairo_surface_t* s;
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    // The caller keeps x and y inside the picture, as no bound is checked here.
    uint32_t at(int x, int y) const {  // 0xRRGGBB of an opaque picture
        cairo_surface_flush(s);
        // The stride counts bytes and may include padding, so the row is found on the byte pointer
        // first and only then read as 32-bit pixels.
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    }
};

// Takes a colour from Png::at, whose top byte is already cleared, so the red shift needs no mask.
// 0xffc040 passes with red 255, green 192 and blue 64; white fails on green, which must stay below
// 225.
bool amber(uint32_t rgb) {
    int r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
    return r > 200 && g > 150 && g < 225 && b < 120;
}

// Uses EXPECT because ASSERT can only be used in a function returning void; a text that fails to
// load is therefore reported while the library is still returned.
std::unique_ptr<eng::ClipLibrary> library(const std::string& text) {
    auto lib = std::make_unique<eng::ClipLibrary>();
    EXPECT_TRUE(lib->loadText(text, "clips/Fixture.xml", preview::defaultContentFolder()));
    return lib;
}

// A hotspot with a decorative clip over its centre, one with a decorative clip beside it, a
// hidden hotspot, a hotspot under a glow that lets taps through, a button inside a clip, and a sign that speaks both languages.
const char* kFixture = R"(<library>
  <clip name="Yard">
    <child name="door" kind="hotspot" x="100" y="100" width="80" height="120"/>
    <child name="vine"><child kind="shape" fill="#205020"><rect x="90" y="140" width="120" height="40"/></child></child>
    <child name="lock" kind="hotspot" x="300" y="100" width="40" height="40"/>
    <child name="ivy"><child kind="shape" fill="#205020"><rect x="300" y="150" width="40" height="40"/></child></child>
    <child name="gone" kind="hotspot" x="400" y="100" width="40" height="40" visible="false"/>
    <child name="gate" kind="hotspot" x="300" y="300" width="60" height="60"/>
    <child name="glow" taps="through"><child kind="shape" fill="#e0c080"><rect x="290" y="290" width="80" height="80"/></child></child>
    <child name="shed">
      <child kind="shape" fill="#403020"><rect x="450" y="250" width="100" height="100"/></child>
      <child name="knob" symbol="Knob" x="480" y="280"/>
    </child>
    <child name="sign" symbol="Sign" x="20" y="20"/>
  </clip>
  <button name="Knob"><up><child kind="shape" fill="#c0a040"><rect x="0" y="0" width="20" height="20"/></child></up></button>
  <clip name="Sign" frames="2">
    <stop frame="1 2"/>
    <label name="cn" frame="1"/>
    <label name="en" frame="2"/>
    <child kind="shape" fill="#ff0000"><rect x="0" y="0" width="30" height="10"/></child>
  </clip>
</library>)";

// The door's centre is (140, 160), inside the vine's box of x 90 to 210 and y 140 to 180, so the
// vine takes the tap. The lock's centre is (320, 120) and the ivy starts at y 150, so the lock is
// reached.
TEST(Preview, ReportsWhatATapAtEachNamedObjectsCentreReaches) {
    auto lib = library(kFixture);
    preview::Staged st;
    std::string why;
    ASSERT_TRUE(preview::stage(*lib, "Yard", {}, "", st, why)) << why;
    auto named = preview::survey(*lib, "Yard", *st.object);
    using R = preview::Named::Reach;
    using C = preview::Category;
    // What survey() should say of one object, looked up by its path; a child inside a named clip
    // has the parent's name in front, as in shed/knob.
    struct Expect {
        C category;
        R reach;
        std::string other;  // the start of what takes the tap, or of the child that does
    };
    std::map<std::string, Expect> want = {
        {"door", {C::Hotspot, R::Blocked, "vine (clip)"}},
        {"vine", {C::Clip, R::Reached, ""}},
        {"lock", {C::Hotspot, R::Reached, ""}},
        {"ivy", {C::Clip, R::Reached, ""}},
        {"gone", {C::Hotspot, R::Hidden, ""}},
        {"gate", {C::Hotspot, R::Reached, ""}},  // under a glow that lets taps through
        {"glow", {C::Clip, R::Through, ""}},
        {"shed", {C::Clip, R::Reached, ""}},  // its centre (500, 300) is its own shape
        {"shed/knob", {C::Button, R::Reached, ""}},
        {"sign", {C::Clip, R::Reached, ""}},
    };
    // The loop below only sees what survey() returned, so an object left out would go unnoticed
    // without this comparison of sizes.
    ASSERT_EQ(named.size(), want.size());
    for (auto& n : named) {
        SCOPED_TRACE(n.path);
        // Asked before the lookup, because operator[] on a map would quietly add an empty entry
        // for an unknown path.
        ASSERT_TRUE(want.count(n.path));
        auto& e = want[n.path];
        EXPECT_EQ(n.category, e.category);
        EXPECT_EQ(n.reach, e.reach);
        // rfind with position 0 can only match at the start, which makes it a prefix test. An
        // empty expected text matches whatever n.other holds.
        EXPECT_EQ(n.other.rfind(e.other, 0), 0u) << n.other;
    }
    std::ostringstream report;
    preview::printReport(report, named);
    EXPECT_NE(report.str().find("hotspot  BLOCKED: a tap at its centre goes to vine (clip)"), std::string::npos)
        << report.str();

    // Moving the vine off the door's centre lets the tap through.
    st.object->asContainer()->getChildByName("vine")->setY(100);
    // The vine now covers y 240 to 280, clear of the door, which ends at y 220. The survey is
    // taken again because the earlier list describes the old position.
    for (auto& n : preview::survey(*lib, "Yard", *st.object)) {
        if (n.path == "door") {
            EXPECT_EQ(n.reach, R::Reached) << n.other;
        }
    }
}

TEST(Preview, EitherLanguageShowsTheClipsThatSpeakIt) {
    auto lib = library(kFixture);
    // English comes first in the list, and it is the telling case: frame 2 is reached only if the
    // language was applied, while frame 1 is also where a clip starts.
    for (auto [lang, frame] : {std::pair{"en", 2}, {"cn", 1}}) {
        // A fresh Staged in each pass keeps the frame chosen for one language from carrying over
        // to the other.
        preview::Staged st;
        std::string why;
        ASSERT_TRUE(preview::stage(*lib, "Yard", {}, lang, st, why)) << why;
        auto* sign = st.object->asContainer()->findAs<eng::MovieClip>("sign");
        ASSERT_TRUE(sign);
        EXPECT_EQ(sign->currentFrame(), frame) << lang;
    }
}

TEST(Preview, OutlinesAButtonWhereItStandsAndLeavesTheArtAloneWithout) {
    auto lib = preview::loadContent(preview::defaultContentFolder());
    preview::Staged st;
    std::string why;
    // The frame is given as 0 and the label as OUTRO1, so the label decides and the clip stands at
    // frame 12.
    ASSERT_TRUE(preview::stage(*lib, "AssetHouse12", {0, "OUTRO1"}, "", st, why)) << why;
    EXPECT_EQ(st.frame, 12);
    auto named = preview::survey(*lib, "AssetHouse12", *st.object);
    // Points into named, so that list has to stay alive and unchanged for as long as btn is used.
    const preview::Named* btn = nullptr;
    for (auto& n : named)
        if (n.path == "bg/btn02") btn = &n;
    ASSERT_TRUE(btn);
    // The arrow up stands at (448, 176) in the room.
    EXPECT_NEAR(btn->bounds.center().x, 448, 1);
    EXPECT_NEAR(btn->bounds.center().y, 176, 1);

    TempDir dir;
    std::string with = (dir.path / "with.png").string(), without = (dir.path / "without.png").string();
    // Both pictures come from the same staged clip and differ only in the list handed over: with
    // the survey the outlines are drawn, with null they are not.
    ASSERT_TRUE(preview::renderPng(st, &named, 1200, 800, with));
    ASSERT_TRUE(preview::renderPng(st, nullptr, 1200, 800, without));
    Png a(with), b(without);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.width(), 1200);
    // Midway along the outline's left and bottom edges (2 pixels a stage unit).
    int left = int(btn->bounds.x * 2), bottom = int(btn->bounds.bottom() * 2) - 1;
    int midX = int(btn->bounds.center().x * 2), midY = int(btn->bounds.center().y * 2);
    // Each point must be amber in one picture and not in the other, which proves that the colour
    // comes from the outline and not from the art beneath.
    for (auto [x, y] : {std::pair{left, midY}, {midX, bottom}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_TRUE(amber(a.at(x, y))) << std::hex << a.at(x, y);
        EXPECT_FALSE(amber(b.at(x, y))) << std::hex << b.at(x, y);
    }
    // Inside the outline the art is drawn as it is.
    EXPECT_EQ(a.at(midX, midY), b.at(midX, midY));
}

TEST(Preview, ContactSheetHasAThumbnailForEveryMatchingClip) {
    auto lib = library(R"(<library>
      <clip name="RoomA"><child kind="shape" fill="#884422"><rect x="0" y="0" width="600" height="400"/></child></clip>
      <clip name="RoomB"/><clip name="RoomC"/><clip name="RoomAB"/><clip name="Other"/>
    </library>)");
    // The question mark stands for exactly one character, so RoomAB is left out. The order of the
    // names is compared too.
    EXPECT_EQ(preview::matchingClips(*lib, "Room?"), (std::vector<std::string>{"RoomA", "RoomB", "RoomC"}));
    // The star may stand for several characters: RoomB and RoomAB both match.
    EXPECT_EQ(preview::matchingClips(*lib, "R*B").size(), 2u);
    TempDir dir;
    std::string path = (dir.path / "sheet.png").string(), why;
    std::ostringstream report;
    preview::SheetOptions o;
    o.pattern = "Room?";
    o.columns = 2;
    // Returns the number of thumbnails drawn. Three clips in two columns need a second row that is
    // only half filled, which the height below relies on.
    ASSERT_EQ(preview::writeSheet(*lib, o, path, report, why), 3) << why;
    Png sheet(path);
    ASSERT_TRUE(sheet.ok());
    // Two columns, two rows of 300 × 200 thumbnails with captions under them.
    EXPECT_EQ(sheet.width(), 14 + 2 * (300 + 14));
    // A row is 200 of picture, 26 of caption and a gap of 14, so two rows and the top margin make
    // 494; the width comes to 642 in the same way.
    EXPECT_EQ(sheet.height(), 14 + 2 * (200 + 26 + 14));
    // RoomA fills its thumbnail, the first cell.
    EXPECT_EQ(sheet.at(14 + 150, 14 + 100), 0x884422u);
    // A pattern that matches nothing gives 0 and puts the reason in why, which the caller can
    // show.
    o.pattern = "Nothing*";
    EXPECT_EQ(preview::writeSheet(*lib, o, path, report, why), 0);
    EXPECT_NE(why.find("no clip matches Nothing*"), std::string::npos);
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

// The arguments go through the shell as written, so a pattern with a star needs its own quotes.
// Output files are overwritten on each call, which lets one folder serve several runs.
RunResult runPreview(const std::string& args, const fs::path& dir) {
    RunResult r;
    std::string outFile = (dir / "stdout").string(), errFile = (dir / "stderr").string();
    std::string cmd = std::string(DH_PREVIEW_EXE) + " " + args + " >" + outFile + " 2>" + errFile;
    int rc = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code. A command that did not exit normally gives
    // -1, which no exit code can equal.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(outFile), r.err = slurp(errFile);
    return r;
}

TEST(PreviewCommand, RefusesUnknownClipsLabelsAndFramesWithOneLine) {
    TempDir dir;
    // Starts with a space because it is appended directly to each case's arguments.
    std::string out = " --out " + (dir.path / "x.png").string();
    struct Case {
        std::string args, reason;
    } cases[] = {
        {"AssetNoSuchRoom", "no clip named AssetNoSuchRoom in the content folder"},
        {"AssetHouse12 --label NOPE", "AssetHouse12 has no label NOPE (its labels: INTRO1 OUTRO1 INTRO2 OUTRO2)"},
        {"AssetHouse12 --frame 42", "AssetHouse12 has frames 1 to 41, not 42"},
        {"--sheet 'Nothing*'", "no clip matches Nothing*"},
        {"--facts Kitchen", "no room is called Kitchen"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = runPreview(c.args + out, dir.path);
        EXPECT_NE(r.status, 0);
        // The whole of standard error is compared, so an extra line or a missing line end fails as
        // well as a wrong reason.
        EXPECT_EQ(r.err, "preview: " + c.reason + "\n");
    }
    // The cases share one output path, so a single look after the loop shows that no refused run
    // left a picture behind.
    EXPECT_FALSE(fs::exists(dir.path / "x.png"));
}

TEST(PreviewCommand, DrawsTheClipAtItsScaleAndReportsItsObjects) {
    TempDir dir;
    std::string png = (dir.path / "h01.png").string();
    RunResult r = runPreview("AssetHouse01 --scale 0.5 --out " + png, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    Png p(png);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 600);
    EXPECT_EQ(p.height(), 400);
    // Neither a label nor a frame was asked for, so this also fixes the default: frame 3, under
    // the label INTRO.
    EXPECT_NE(r.out.find("AssetHouse01 at frame 3 (INTRO)"), std::string::npos) << r.out;
    // The columns are padded to line up: bg/door1Btn has 11 characters and two spaces after it,
    // bg/btn01 has 8 and so gets five.
    EXPECT_NE(r.out.find("bg/door1Btn  hotspot  reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bg/btn01     button   reached"), std::string::npos) << r.out;
}

// The window mode's actions, on a headless stage.
TEST(PreviewViewer, PlaysStepsJumpsToLabelsAndReloadsFromDisk) {
    // The test edits a clip file further down, so it works on its own copy of the clips and art
    // and leaves the game's content as it is.
    TempDir dir;
    fs::path content = dir.path / "content";
    fs::create_directories(content);
    fs::copy(preview::defaultContentFolder() / "clips", content / "clips", fs::copy_options::recursive);
    fs::copy(preview::defaultContentFolder() / "art", content / "art", fs::copy_options::recursive);

    // Declared before the viewer, which uses its stage, so that it is destroyed after it.
    eng::HeadlessDriver driver;
    preview::Viewer v(driver.stage(), preview::loadContent(content), content, "AssetHouse12", "");
    std::string why;
    ASSERT_TRUE(v.start({}, why)) << why;
    eng::MovieClip* c = v.clip();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->currentFrame(), 11);  // at rest after its first intro
    EXPECT_NE(v.status().find("AssetHouse12   frame 11/41   INTRO1   paused"), std::string::npos) << v.status();
    EXPECT_EQ(v.named().size(), 5u);
    EXPECT_TRUE(driver.stage().getChildByName("preview-overlay"));

    using A = preview::Viewer::Action;
    // Each step starts where the one before ended, so the order matters: from 11 to 12, 13, back
    // to 12, to 1, then over the labels at 2, 12 and 22.
    struct Step {
        A action;
        int frame;
    } steps[] = {{A::Next, 12}, {A::Next, 13}, {A::Previous, 12}, {A::First, 1},
                 {A::NextLabel, 2}, {A::NextLabel, 12}, {A::NextLabel, 22}};
    for (auto& s : steps) {
        v.act(s.action);
        // Running one frame after the action would show up a clip that had been left playing,
        // since it would have moved on.
        driver.frame();
        EXPECT_EQ(v.clip()->currentFrame(), s.frame);
        EXPECT_FALSE(v.clip()->isPlaying());
    }
    v.act(A::PlayPause);
    driver.advanceFrames(3);
    // The driver advanced the frames, not act(), so the viewer is refreshed before its status is
    // read. Three frames from 22 make 25.
    v.refresh();
    EXPECT_EQ(v.clip()->currentFrame(), 25);
    EXPECT_NE(v.status().find("frame 25/41   INTRO2   playing"), std::string::npos) << v.status();
    // Paused again so that the frame compared across the reload below stays put.
    v.act(A::PlayPause);

    v.act(A::ToggleOutlines);
    EXPECT_FALSE(driver.stage().getChildByName("preview-overlay"));
    v.act(A::ToggleOutlines);
    EXPECT_TRUE(driver.stage().getChildByName("preview-overlay"));

    // An artist moves the left arrow in the clip file; R shows it on the same frame.
    fs::path file = content / "clips" / "AssetHouse12.xml";
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string placed = R"(name="btn01" symbol="NavigateButton" at="#toHouse11")";
    auto at = text.find(placed);
    // Stops here if the clip file no longer holds this exact text, as replace() would throw on
    // npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, placed.size(), R"(name="btn01" symbol="NavigateButton" x="90" y="300")");
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the reload reads it.
    std::ofstream(file) << text;
    int frame = v.clip()->currentFrame();
    v.act(A::Reload);
    driver.frame();
    EXPECT_EQ(v.clip()->currentFrame(), frame);
    auto* btn = v.object()->asContainer()->find("bg/btn01");
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->x(), 90);
    EXPECT_EQ(v.note().rfind("reloaded in ", 0), 0u) << v.note();
}

}  // namespace

// A room's facts in one view, from the tables, the room's own helpers and its clip.
TEST(PreviewCommand, ShowsARoomsFactsInOneView) {
    // Expected lines keep their indent and line end, so text added at the end of a line fails too.
    TempDir dir;
    RunResult r = runPreview("--facts House01", dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"  lockbtn -> House01_0 (out 1, in 1): moves while a condition holds\n",
                             "  from the cutscene HouseUnlockMovie by intro 1\n", "  hook gives hook, sets isHook\n",
                             "fields read when it is built: isHook isHouseDoorUnlock\n", "  bg/door1Btn (hotspot)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    r = runPreview("--facts House13", dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"  meat_plate_wine, needs isDogOut, needs unset isDogDown, used up, gives plate, leads to "
                             "DogDrunkMovie (out 3, in -)\n",
                             "  dog_sleep: It won't wake up for a while\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}
