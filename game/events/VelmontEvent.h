#pragma once
// The game's own event: a type text and an optional payload.
#include <any>
#include <string>

#include "engine/events/Event.h"

namespace game {

class VelmontEvent : public eng::Event {
public:
    // A scene's intro has finished.
    static constexpr const char* SCENE_IN = "SCENE_IN";
    // A scene's outro has finished.
    static constexpr const char* SCENE_OUT = "SCENE_OUT";
    // The player left a new-item presentation.
    static constexpr const char* NAVIGATION_OUT = "NAVIGATION_OUT";
    // An action button of an item menu was clicked; the payload is the action's id.
    static constexpr const char* ITEM_MENU_CLICK = "ITEM_MENU_CLICK";

    explicit VelmontEvent(std::string type, std::any param = {}) : eng::Event(std::move(type), false, std::move(param)) {}
};

}  // namespace game
