/*
 * Builds a titled bar with a back link the first time it is added to a parent, taking the title
 * text from the mode given at construction. A click on the link goes out as CLOSE, and the owner
 * decides what follows.
 */
#include "game/navigation/ComplexMenu.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "game/constants/ItemViewType.h"
#include "game/managers/TextContentManager.h"

namespace game {

ComplexMenu::ComplexMenu(std::string key, std::string mode) : id(std::move(key)), type(std::move(mode)) {}

void ComplexMenu::onAdd() {
    FadeSprite::onAdd();
    if (title_) return;
    auto& text = TextContentManager::getInstance();
    title_ = eng::ClipLibrary::shared().createClip("titleText");
    title_->setMouseEnabled(false);
    title_->setMouseChildren(false);
    if (auto tf = title_->findAs<eng::TextField>("panel/tf"))
        tf->setText(text.getDiaSubtitle(type == ItemViewType::READY_BURN ? "select_burn" : "select_combine"));
    addChild(title_);
    title_->setY(10 + title_->height() / 2);

    back_ = std::make_shared<TextLink>("back");
    back_->setLabel(text.getLabel("back"));
    addChild(back_);
    // The label must be set first, since cWidth() measures it. The link's right edge lands at 280:
    // a 60 wide link gets x 220.
    back_->setPosition(300 - 20 - back_->cWidth(), 15);
    backConn_ = back_->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        eng::Event e(CLOSE);
        dispatchEvent(e);
    });
}

void ComplexMenu::onRemove() {
    backConn_.disconnect();
    FadeSprite::onRemove();
}

}  // namespace game
