#pragma once
// A room or close-up: registered hotspots with click handlers, visibility decided by the
// progress flags when the room is built, and the buttons hidden while the screen changes.
#include <functional>
#include <vector>

#include "game/Scene.h"

namespace game {

class PlayableScene : public Scene {
public:
    using Handler = std::function<void()>;
    using Scene::Scene;

    void hideArrows() override;
    void showArrows() override;

    struct Registered {
        std::shared_ptr<eng::DisplayObject> object;
        eng::ScopedConnection click;
    };
    const std::vector<Registered>& registeredObject() const { return registeredObject_; }

    // The inventory, as rooms use it.
    static bool newItem(const std::string& key);
    static bool hasItem(const std::string& key);
    static void loadItem();
    static void expand();

protected:
    // Looks the object up inside "bg"; attaches the handler (if any) as its tap handler and
    // registers it; shows it or not; a hidden one is taken out of the clip unless removal is
    // false. Answers the object (null when "bg" has no such child).
    eng::DisplayObject* initItem(const std::string& name, Handler handler = nullptr, bool visible = true,
                                 bool remove = true);
    void removedHandler() override;
    void introFinished() override;

private:
    std::vector<Registered> registeredObject_;
};

}  // namespace game
