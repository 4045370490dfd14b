#pragma once
// One item's icon in the overlay: in the strip, zoomed, and inside the new-item presentation.
// The whole bounding box takes taps (a transparent plate lies behind the drawing), the help
// note carries the paper password, and two-sided icons turn over on "flip".
#include <memory>
#include <string>

#include "engine/display/MovieClip.h"

namespace game {

class Navigator : public eng::Sprite {
public:
    explicit Navigator(std::string key);

    std::string id;
    int index = 0;
    double oriX = 0;

    // "flip" turns the icon over; other actions do nothing.
    void doAction(const std::string& action);

    eng::MovieClip* icon() const { return icon_.get(); }
    bool toggle() const { return toggle_; }

private:
    eng::MovieClipPtr icon_;
    std::shared_ptr<eng::Shape> hitArea_;
    bool toggle_ = false;
    eng::ScopedConnection removedConn_;
};

}  // namespace game
