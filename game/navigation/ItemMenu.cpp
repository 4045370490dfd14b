/*
 * Turns an item's catalogue attributes into a column of text links and reports a click as
 * ITEM_MENU_CLICK carrying the action name. create() needs the catalogue and the current scene
 * ready, and the owner can place the menu only afterwards, when its height is known.
 */
#include "game/navigation/ItemMenu.h"

#include "game/events/VelmontEvent.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"

namespace game {

void ItemMenu::create(const std::string& key) {
    id = key;
    auto& text = TextContentManager::getInstance();
    // Every mixture key, recognised by its '^', shares the one "combine" entry.
    const std::string entryName = key.find('^') != std::string::npos ? "combine" : key;
    pugi::xml_node entry = text.xmllist().child("items").child(entryName.c_str());
    const auto scene = SceneManager::getInstance().currentSceneId();

    std::vector<std::string> offered;
    for (const char* candidate : {"use", "combine", "read", "abandon", "burn", "flip", "open", "use_case"}) {
        if (std::string(entry.attribute(candidate).value()) != "true") continue;
        // Goes out as a plain "use", so listeners need no separate case for it.
        if (std::string(candidate) == "use_case") {
            // A use that only one room allows.
            if (scene && *scene == entry.attribute("scene").value()) offered.emplace_back("use");
        } else {
            offered.emplace_back(candidate);
        }
    }
    offered.emplace_back("back");

    for (const auto& action : offered) {
        auto link = std::make_shared<TextLink>(action);
        link->setName(action);
        link->setLabel(text.getLabel(action));
        // height() must be read before addChild, while it covers just the links above. With links
        // 30 high the column runs 0, 50, 100.
        link->setY(links_.empty() ? 0 : height() + 20);
        addChild(link);
        taps_ += link->addEventListener(eng::events::CLICK, [this, action](eng::Event&) {
            VelmontEvent e(VelmontEvent::ITEM_MENU_CLICK, action);
            dispatchEvent(e);
        });
        links_.push_back(link);
    }
}

std::vector<std::string> ItemMenu::actions() const {
    std::vector<std::string> out;
    for (auto& l : links_) out.push_back(l->id);
    return out;
}

void ItemMenu::onRemove() {
    taps_.clear();
    FadeSprite::onRemove();
}

}  // namespace game
