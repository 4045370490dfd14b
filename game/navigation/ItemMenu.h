#pragma once
// The column of action links beside a zoomed item. Which links it offers follows from the
// item's attributes in the item catalogue, and for a conditional use from the room on screen.
#include <memory>
#include <string>
#include <vector>

#include "game/FadeSprite.h"
#include "game/navigation/TextLink.h"

namespace game {

class ItemMenu : public FadeSprite {
public:
    std::string id;

    // Builds the links for the item; a tap on one sends ITEM_MENU_CLICK with its action.
    void create(const std::string& key);
    // The actions offered, top to bottom.
    std::vector<std::string> actions() const;
    const std::vector<std::shared_ptr<TextLink>>& links() const { return links_; }

protected:
    void onRemove() override;

private:
    std::vector<std::shared_ptr<TextLink>> links_;
    eng::Connections taps_;
};

}  // namespace game
