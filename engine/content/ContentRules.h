#pragma once
// What a game adds to the content check, registered once before a check runs: the sorts of
// screen its contracts may name (screen="room") with their rules, and the sets of clips its code
// knows (set="rooms"), with the contracts its code implies for each clip of a set. The engine
// keeps only the general contract format.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/MovieClip.h"

namespace eng {

struct SymbolDef;

class ContentRules {
public:
    using Fail = std::function<void(std::string rule)>;
    virtual ~ContentRules() = default;

    // The screen sorts, for screen="…", in the order a message lists them.
    virtual std::vector<std::string> sorts() const = 0;
    // The sort's rules for one clip (a clip with a timeline); each broken rule through fail.
    virtual void checkScreen(const std::string& clip, const SymbolDef& d, std::string_view sort, const Fail& fail) const = 0;
    // Whether clips of the sort are also checked as the player meets them, at rest on frame 1:
    // every named object on the stage, and a tap at its centre reaching it.
    virtual bool checkedAtRest(std::string_view sort) const = 0;
    // The clips of a set its code knows; none for a set the game does not know.
    virtual std::optional<std::vector<std::string>> clipSet(std::string_view set) const = 0;
    // What its code implies of the clips of a set, as <contract> elements of the contracts
    // format (without the root). Where a contract of the file gives a clip pairs= or
    // segments=, that count stands instead of the implied one.
    virtual std::string impliedContracts(std::string_view set) const = 0;
};

// The rules the checks use from now on (null: none, and no screen sort is known).
void setContentRules(std::shared_ptr<const ContentRules> rules);
const ContentRules* contentRules();

// Queries on a timeline that screen rules are written with.
bool stopsAt(const Timeline& t, int frame);
bool dispatchesAt(const Timeline& t, int frame, std::string_view event);
std::vector<int> framesDispatching(const Timeline& t, std::string_view event);

// A segment of a screen: from an "INTRO…"/"OUTRO…" label to the frame before the next such
// label (or the last frame).
struct LabelledSegment {
    std::string label;
    int first, last;
    bool intro;
    std::string describe() const;  // "OUTRO1 (frames 12-21)"
};
std::vector<LabelledSegment> segmentsOf(const Timeline& t);

}  // namespace eng
