/*
 * Puts a help link in the lower right corner of a given layer, sends its clicks to the hint
 * manager, and detaches the link on destruction.
 */
#include "game/navigation/BarHelp.h"

#include "game/constants/Game.h"
#include "game/managers/TextContentManager.h"

namespace game {

BarHelp::BarHelp(eng::DisplayObjectContainer& layer) {
    link_ = std::make_shared<TextLink>("help");
    link_->setName("helpbtn");
    link_->setLabel(TextContentManager::getInstance().getLabel("help"));
    layer.addChild(link_);
    link_->setPosition(Game::STAGE_WIDTH - link_->width() - 16, Game::STAGE_HEIGHT - link_->height() - 12);
    tap_ = link_->addEventListener(eng::events::CLICK, [this](eng::Event&) { hints_.tap(HintManager::facts()); });
}

BarHelp::~BarHelp() {
    tap_.disconnect();
    // The layer may already have dropped the link, hence the parent test.
    if (link_ && link_->parent()) link_->parent()->removeChild(link_.get());
}

}  // namespace game
