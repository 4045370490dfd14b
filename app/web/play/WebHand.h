#pragma once
// The player's hand on the game's page: the page's own frame loop runs meanwhile (the hand waits
// between the browser's callbacks, its calls unwound and rewound by Asyncify), and the finger is
// the page's: each gesture is handed to the page (dh_play.js), which has it made with the
// browser's touch input, and the hand waits until a frame of the game has taken it in. What it
// sees is the page's canvas, once the browser has decoded all the art drawn there.
#include <utility>
#include <vector>

#include "app/playthrough/Playthrough.h"

namespace play {

class WebHand : public Hand {
public:
    explicit WebHand(eng::Stage& stage) : stage_(stage) {}
    eng::Stage& stage() override { return stage_; }
    bool settle() override;
    void frames(int n) override;
    bool reachable(eng::DisplayObject* o, eng::Point& at) override { return reachablePoint(stage_, o, at); }
    void tap(eng::Point at) override;
    void drag(eng::Point from, eng::Point to) override;
    void move(eng::Point to) override;
    bool look(std::vector<uint32_t>& picture) override;

private:
    // A finger's actions that reach the game together (in one frame, as a tap's press and
    // release do), then a frame that has taken them in.
    enum class Action { Down, Move, Up, Hover };  // Hover: a mouse moving there without a press
    void gesture(const std::vector<std::pair<Action, eng::Point>>& actions);

    eng::Stage& stage_;
};

}  // namespace play
