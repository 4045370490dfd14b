#pragma once
// The open item bar's help: a text link in the corner where the restart button stands while the
// bar is closed. A tap names the next useful thing to do in the game under way; a second tap
// gives the answer.
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/events/EventDispatcher.h"
#include "game/managers/HintManager.h"
#include "game/navigation/TextLink.h"

namespace game {

class BarHelp {
public:
    // Puts the link on the bar's layer; it leaves with this object.
    explicit BarHelp(eng::DisplayObjectContainer& layer);
    ~BarHelp();
    BarHelp(const BarHelp&) = delete;
    BarHelp& operator=(const BarHelp&) = delete;

    TextLink* link() const { return link_.get(); }

private:
    std::shared_ptr<TextLink> link_;
    HintManager hints_;
    eng::ScopedConnection tap_;
};

}  // namespace game
