#pragma once
// The life of the application: going to the background fades the master volume out over two
// seconds and then all but stops the frame loop; coming back restores the frame rate and fades
// the volume in again. Only a real deactivation (the window losing its focus or minimised, the
// phone's background notice) does that: the Home key, like Back and closing the window, asks
// "Are you sure to exit this game?" in the player's language, and the game stays in front.
//
// One exit question at a time. It goes above every layer, over the item manager's own
// questions too, and rests the item overlay while it is open; Cancel gives the overlay back
// exactly what was running when the question came (nothing, under another question).
#include <memory>

#include "engine/events/EventDispatcher.h"
#include "game/utils/Singleton.h"

namespace eng {
class Application;
class DisplayObject;
class Stage;
}  // namespace eng

namespace game {

class ConfirmPanel;
class Main;

class MobileEventManager : public Singleton<MobileEventManager> {
public:
    // The frame rate in the background (the stage takes it as its lowest rate).
    static constexpr double kBackgroundFrameRate = 0.0000001;

    ~MobileEventManager();

    // Keeps the root and, for an installed program, listens to the application's activation,
    // deactivation, keys and window close on the root's stage.
    void init(Main* root);
    // Whether the application can be quit from the game ("Exit Game" is enabled).
    bool available() const { return application_ != nullptr; }

    // Asks whether to quit: Back, Home, closing the window and "Exit Game" on the title.
    // Does nothing while the question is open or without the application.
    void readyExitApp();
    // Quits the application; the confirm action of the question.
    void exitApp();

    ConfirmPanel* confirmPanel() const { return confirmPanel_.get(); }
    // In the background: from the deactivation until the activation.
    bool inBackground() const { return background_; }

private:
    friend class Singleton<MobileEventManager>;
    friend struct std::default_delete<MobileEventManager>;
    MobileEventManager() = default;

    void deactivated();
    void activated();
    void panelClosed();
    void slowDownWhenSilent();

    std::shared_ptr<eng::Application> application_;
    Main* viewStage_ = nullptr;
    std::weak_ptr<eng::DisplayObject> rootKeep_;
    eng::Stage* stage_ = nullptr;
    std::shared_ptr<ConfirmPanel> confirmPanel_;
    // The overlay that the question put to rest, and whether it was moving then.
    std::weak_ptr<eng::DisplayObject> restedNavigation_;
    bool background_ = false;
    bool slowed_ = false;
    double foregroundRate_ = 24;
    eng::Connections appConns_;
    eng::ScopedConnection panelConn_, fadeWatch_;
};

}  // namespace game
