#pragma once
// A text put into a fresh copy of the field that shows it in the game, as the game puts it
// there: plain or rich, and for the menus' text link (AssetTextLink) through the link, which
// widens its label field to the label. The text-fit check and the page's copy of it measure
// what comes out.
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/TextField.h"

namespace game {

struct PlacedText {
    eng::DisplayObjectPtr owner;     // what holds the field
    eng::TextField* field = nullptr;  // null when the content has no such field
};

PlacedText placeText(const std::string& clip, const std::string& path, const std::string& text, bool rich);

}  // namespace game
