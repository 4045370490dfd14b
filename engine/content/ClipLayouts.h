#pragma once
// Layouts a game gives its clips: a clip declared with layout="name" has its labels, stops, events
// and transitions written by the layout registered under that name, from the clip's own
// attributes. The engine keeps only the registry; the game registers its layouts at start-up,
// before its clips are built. A clip naming a layout nobody registered is a problem of its file.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/display/Geometry.h"
#include "engine/display/MovieClip.h"

namespace eng {

// The stage clips are made for, in stage units.
constexpr double kStageWidth = 600, kStageHeight = 400;

// What a layout is handed of the clip it lays out.
struct LaidOutClip {
    pugi::xml_node node;                 // the <clip> element
    std::vector<pugi::xml_node> moves;   // its <move> elements, in order
    Timeline& timeline;
    const std::set<std::string>& labels; // the labels the clip declares itself
    std::string ownArt;                  // the clip's own art= ("" without)
    int maxFrame = 1;                    // the last frame used; the layout raises it
    int maxFrames = 1;                   // the most frames a clip may have
    std::function<void(pugi::xml_node at, std::string message)> problem;
    std::function<std::optional<int>(const char* attr)> integer;  // a whole-number attribute of the clip
    // The box of an element "#id" that attr names in the art (the clip's own where art is empty).
    std::function<std::optional<Rect>(pugi::xml_node at, const char* attr, const std::string& art)> elementBox;
    // The art= of the symbol that child i of the timeline shows ("" for none).
    std::function<std::string(size_t child)> childArt;
};

class ClipLayout {
public:
    virtual ~ClipLayout() = default;
    // The attributes of <clip> this layout reads; on a clip without it they are a problem.
    virtual std::vector<std::string> attributes() const = 0;
    // Writes the layout into the clip's timeline; every slip through clip.problem.
    virtual void lay(LaidOutClip& clip) const = 0;
    // The labels and their first frames of a clip laid out with `count` standard parts, for a
    // contract's pairs= (none where the layout has no such count).
    virtual std::vector<std::pair<std::string, int>> labelsFor(int count) const = 0;
};

// Registers (or with null removes) the layout of a name; later clips built use it.
void registerClipLayout(const std::string& name, std::shared_ptr<const ClipLayout> layout);
const ClipLayout* clipLayout(std::string_view name);
// Every registered layout's name, in order.
std::vector<std::string> clipLayoutNames();

}  // namespace eng
