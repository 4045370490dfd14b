/*
 * Passes a tap on "backBtn" to the subclass's sceneBackHandler.
 */
#include "game/scenes/ItemScene.h"

namespace game {

void ItemScene::initButtons() { initItem("backBtn", [this] { sceneBackHandler(); }); }

}  // namespace game
