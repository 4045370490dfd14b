#pragma once
// The finding aid of the desktop: while the player holds Tab, every object of the screen that
// a tap would reach (a room's hotspots and exits, the item bar's buttons, the links of a menu
// or a question) is outlined softly, in a layer above everything that takes no taps. The
// outlines follow the screen frame by frame, so a screen that changes takes its outlines with
// it; letting go of Tab, or the window losing the focus, takes the layer away. Without Tab
// nothing of it is on the stage.
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Tappable.h"
#include "engine/events/EventDispatcher.h"

namespace eng {
class Stage;
}

namespace game {

class FindingAid {
public:
    explicit FindingAid(eng::Stage& stage);
    ~FindingAid();
    FindingAid(const FindingAid&) = delete;
    FindingAid& operator=(const FindingAid&) = delete;

    bool held() const { return held_; }
    // The layer of outlines (on the stage only while Tab is held).
    eng::Shape* overlay() const { return overlay_.get(); }
    // What is outlined now, with its box in stage units (the objects as of the last frame).
    const std::vector<eng::Tappable>& outlined() const { return outlined_; }

private:
    void hold();
    void letGo();
    void refresh();
    void draw();

    eng::Stage& stage_;
    std::shared_ptr<eng::Shape> overlay_;
    std::vector<eng::Tappable> outlined_;
    std::vector<eng::Rect> boxes_;  // what the overlay draws
    bool held_ = false;
    eng::Connections keys_;
    eng::ScopedConnection frame_;
};

}  // namespace game
