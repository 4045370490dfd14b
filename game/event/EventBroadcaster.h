#pragma once
// The one global source of the wrapper's notices (GlobalEvent): whoever wants them listens
// here, whoever sends them dispatches here.
#include <stdexcept>

#include "engine/events/EventDispatcher.h"
#include "game/utils/Singleton.h"

namespace game {

class EventBroadcaster : public eng::EventDispatcher, public Singleton<EventBroadcaster> {
public:
    static EventBroadcaster& getIns() { return getInstance(); }

private:
    friend class Singleton<EventBroadcaster>;
    EventBroadcaster() {
        if (exists()) throw std::logic_error("EventBroadcaster ins exists already");
    }
};

}  // namespace game
