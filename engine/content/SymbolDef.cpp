/*
 * Translates symbol kinds to words and back and to the kind of display object they become, words
 * the place of a content problem, and builds instances of a definition through its maker.
 */
#include "engine/content/ClipLibrary.h"

#include <memory>

namespace eng {

const char* symbolKindName(SymbolKind k) {
    switch (k) {
        case SymbolKind::Clip: return "clip";
        case SymbolKind::Button: return "button";
        case SymbolKind::Text: return "text";
        case SymbolKind::Shape: return "shape";
        case SymbolKind::Art: return "art";
        case SymbolKind::Hotspot: return "hotspot";
    }
    return "clip";
}

std::optional<SymbolKind> symbolKindFromName(std::string_view n) {
    // Searching through symbolKindName keeps both directions in step, but a new kind must join
    // this list too, or its word is not recognised.
    for (SymbolKind k : {SymbolKind::Clip, SymbolKind::Button, SymbolKind::Text, SymbolKind::Shape,
                         SymbolKind::Art, SymbolKind::Hotspot})
        if (n == symbolKindName(k)) return k;
    return std::nullopt;
}

DisplayKind displayKindOf(SymbolKind k) {
    switch (k) {
        case SymbolKind::Clip: return DisplayKind::Clip;
        case SymbolKind::Button:
        case SymbolKind::Hotspot: return DisplayKind::Button;
        case SymbolKind::Text: return DisplayKind::Text;
        case SymbolKind::Shape: return DisplayKind::Shape;
        case SymbolKind::Art: return DisplayKind::Art;
    }
    return DisplayKind::Clip;
}

// A line of zero or less means that only the file is named.
std::string ContentProblem::where() const { return line > 0 ? file + ":" + std::to_string(line) : file; }

DisplayObjectPtr SymbolDef::make() const {
    DisplayObjectPtr o = maker ? maker->make() : nullptr;
    // A missing maker, or one that answers null, gives an empty clip, so callers get an object
    // either way.
    if (!o) o = std::make_shared<MovieClip>();
    // Instances of named symbols know what they are ("NavigateButton"); inline definitions,
    // named "Owner/child", are nobody's class.
    if (name.find('/') == std::string::npos) o->setClassName(name);
    return o;
}

}  // namespace eng
