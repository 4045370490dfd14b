#pragma once
// The preview tool's workings, shared by its three modes (a picture, a contact sheet, a
// window) and by its tests.
//
// A clip is shown "at rest" the way a player meets it: a clip with an INTRO… label plays its
// first intro (by frame) to its end, any other clip plays from frame 1 until it stops. A pose
// on a frame or a label stops the clip there and lets its children come to rest.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/DisplayObject.h"

namespace preview {

// Where a clip stands: on a frame, on a label, or (neither) at rest.
struct Pose {
    int frame = 0;
    std::string label;
};

enum class Category { Button, Hotspot, Clip };
const char* categoryName(Category c);

// A named button, hotspot or clip of the previewed clip and what a tap at its centre reaches.
struct Named {
    enum class Reach { Reached, Blocked, Hidden, OffStage, Empty, Through };
    std::string path;  // instance names from the previewed clip ("bg/hook")
    std::string name;
    Category category = Category::Clip;
    eng::DisplayObject* object = nullptr;
    eng::Point corners[4];  // its own box on the stage (turned with it)
    eng::Rect bounds;       // its bounds on the stage
    Reach reach = Reach::Empty;
    // Reached: the descendant that takes the tap, empty when the object itself does.
    // Blocked: what takes the tap instead ("bg/leaf (clip)", "the background of bg").
    std::string other;
};

// The content folder of a checkout, as the game finds it.
std::filesystem::path defaultContentFolder();
// Loads a content folder; problems are traced (to stderr) and the rest still loads.
std::unique_ptr<eng::ClipLibrary> loadContent(const std::filesystem::path& folder);

// Every clip name of the library matching a pattern with * and ?, sorted.
std::vector<std::string> matchingClips(const eng::ClipLibrary& lib, const std::string& pattern);
bool wildcardMatch(std::string_view pattern, std::string_view text);

// The root clip's frame a pose names (0: at rest). False with a one-line reason in `why` when
// the clip has no such frame or label, or is not a clip and a frame or label was asked for.
bool resolvePose(const eng::DisplayObject& object, const std::string& name, const Pose& pose, int& frame,
                 std::string& why);
// The frame at which the clip comes to rest by itself (see above).
int restFrame(const eng::ClipLibrary& lib, const std::string& name);

// Shows every clip of the tree that has both a "cn" and an "en" label in that language and
// makes it the game's language, for texts that look it up. Empty: leaves everything as it is.
// The root itself is left alone unless includeRoot (a pose on a frame or label keeps it).
void applyLanguage(eng::DisplayObject& root, const std::string& lang, bool includeRoot = true);

// One clip made from the library on a headless stage, posed.
struct Staged {
    std::unique_ptr<eng::HeadlessDriver> driver;
    eng::DisplayObjectPtr object;
    int frame = 0;  // the root clip's frame, 0 for objects that are not clips
};
// Makes and poses the symbol; answers false with a one-line reason for an unknown symbol,
// frame or label.
bool stage(const eng::ClipLibrary& lib, const std::string& name, const Pose& pose, const std::string& lang,
           Staged& out, std::string& why);

// The named buttons, hotspots and clips under root, in display order, with what a tap at each
// one's centre reaches through the stage's own hit test. Button states are not looked into.
std::vector<Named> survey(const eng::ClipLibrary& lib, const std::string& symbol, eng::DisplayObject& root);
// One line per object: "  bg/hook  clip  reached", "  bg/door1Btn  hotspot  BLOCKED by bg/leaf (clip)".
void printReport(std::ostream& out, const std::vector<Named>& named);

// The outlines and name labels for the objects, to be placed over the stage (it takes no
// taps). `size` scales the lines and labels (1 suits the 1200 × 800 picture).
eng::DisplayObjectPtr makeOverlay(const std::vector<Named>& named, double size = 1);

// Draws a posed clip (with outlines unless off) into a PNG of width × height.
bool renderPng(Staged& staged, const std::vector<Named>* outlines, int width, int height, const std::string& path);

// The contact sheet: thumbnails of kThumbW × kThumbH with a caption strip under each.
constexpr int kThumbW = 300, kThumbH = 200, kCaptionH = 26, kGap = 14;
struct SheetSize {
    int width = 0, height = 0, columns = 0, rows = 0;
};
SheetSize sheetSize(int clips, int columns);
struct SheetOptions {
    std::string pattern = "AssetHouse*";
    std::string lang;
    int columns = 4;
    bool outlines = false;
};
// Writes the sheet; answers the number of clips on it (0 when nothing matches, with a reason).
int writeSheet(const eng::ClipLibrary& lib, const SheetOptions& o, const std::string& path, std::ostream& report,
               std::string& why);

}  // namespace preview
