#pragma once
// Constants every part of the game may read: the logical stage size and the root.

namespace game {

class Main;

class Game {
public:
    static constexpr double STAGE_WIDTH = 600;
    static constexpr double STAGE_HEIGHT = 400;

    // The application root, followed by the inspection overlay to track the pointer.
    static thread_local Main* MainApp;
    static void initMainApp(Main* root) { MainApp = root; }
};

}  // namespace game
