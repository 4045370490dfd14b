#pragma once
// The one instance slot of the game's singletons. A class derives from Singleton<Itself>
// (befriending it when its constructor is private) and gets getInstance, which creates the
// instance on first use, and reset, which drops it. Which singletons are reset when is
// written once, in Singletons.cpp.
#include <memory>

namespace game {

template <class T>
class Singleton {
public:
    static T& getInstance() {
        auto& p = slot();
        if (!p) p.reset(new T());
        return *p;
    }
    static void reset() { slot().reset(); }
    static bool exists() { return slot() != nullptr; }

protected:
    Singleton() = default;
    // One per thread: a tool may run several headless games side by side, one a thread.
    static std::unique_ptr<T>& slot() {
        static thread_local std::unique_ptr<T> p;
        return p;
    }
};

// The per-game singletons, reset at start-up: the progress record, the scene manager, the voice
// hook, the lifecycle manager and what the player holds.
void resetGameSingletons();
// Every singleton of the game, for a start from nothing (tests and tools): the per-game ones,
// the text catalogues with the subtitle line, and the mixer.
void resetAllSingletons();

}  // namespace game
