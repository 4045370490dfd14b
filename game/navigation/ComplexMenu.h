#pragma once
// The prompt bar at the top of the stage while the player picks a second item to combine
// with or to burn, with its own back link.
#include <memory>
#include <string>

#include "engine/display/MovieClip.h"
#include "game/FadeSprite.h"
#include "game/navigation/TextLink.h"

namespace game {

class ComplexMenu : public FadeSprite {
public:
    ComplexMenu(std::string id, std::string type);

    std::string id;
    std::string type;

    TextLink* backLink() const { return back_.get(); }
    eng::MovieClip* title() const { return title_.get(); }

protected:
    void onAdd() override;
    void onRemove() override;

private:
    eng::MovieClipPtr title_;
    std::shared_ptr<TextLink> back_;
    eng::ScopedConnection backConn_;
};

}  // namespace game
