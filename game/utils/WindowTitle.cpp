/*
 * Takes the title from the text labels and leaves the window's title alone when that label is
 * empty.
 */
#include "game/utils/WindowTitle.h"

#include "engine/services/Services.h"
#include "game/managers/TextContentManager.h"

namespace game {

void WindowTitle::show() {
    std::string title = TextContentManager::getInstance().getLabel("game_title");
    if (!title.empty()) eng::services().app->setTitle(title);
}

}  // namespace game
