#pragma once
// The notices of the platform services wrapper, sent on the EventBroadcaster: a type, an
// optional payload and the usual bubbling and cancelable flags.
#include <any>
#include <memory>
#include <string>

#include "engine/events/Event.h"

namespace game {

class GlobalEvent : public eng::Event {
public:
    static constexpr const char* GAME_PAUSED = "game_paused";
    static constexpr const char* GAME_RESUME = "game_resume";
    static constexpr const char* VIDEO_REWARDED = "Video_Rewarded";
    static constexpr const char* QUIT = "QUIT";

    explicit GlobalEvent(std::string type, std::any data = {}, bool bubbles = false, bool cancelable = false)
        : eng::Event(std::move(type), bubbles), data(std::move(data)), cancelable(cancelable) {}

    std::any data;
    bool cancelable = false;

    // A copy with the same type, payload and flags.
    std::unique_ptr<GlobalEvent> clone() const {
        return std::make_unique<GlobalEvent>(type, data, bubbles, cancelable);
    }
};

}  // namespace game
