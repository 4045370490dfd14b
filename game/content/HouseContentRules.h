#pragma once
// The game's own rules for its clips, registered with the content check: the sorts of screen
// (loader, title, room, cutscene) and their rules, and the set "rooms" (every registered room)
// with what the exit table, the cutscene table and the item rules imply of each room's clip:
// the hotspots that lead away, the intro and outro of every way in and out, and its pair count.
#include <memory>

#include "engine/content/ContentRules.h"

namespace game {

std::shared_ptr<const eng::ContentRules> houseContentRules();
// Registers them for every check from now on, with the room layout their clips are built with.
void installHouseContentRules();

}  // namespace game
