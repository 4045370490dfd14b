#pragma once
// What the player may see next from the screen at rest: the screens one tap away through its
// exits (the rooms behind its doors, the room a close-up returns to, a cutscene a door plays
// on the way) and through the items held (a cutscene their use starts here), the likeliest
// first; from a cutscene, the screen it leads to. While the screen rests or the cutscene plays
// their art is fetched ahead, into the room the renderer's cache can spare, so that the tap or
// the end that leads there finds it ready.
#include <vector>

#include "game/managers/SceneIds.h"

namespace game {

class Scene;
class GameStatus;
class Inventory;

// The screens one tap away from the room, as the flags stand, in the exit table's order,
// each named once and never the room itself.
std::vector<SceneId> likelyNext(SceneId room, const GameStatus& status);

// The screens that using an item held leads to from the room, as the flags stand, in the order
// of the item rules, each named once and never the room itself.
std::vector<SceneId> usesLeadingOn(SceneId room, const GameStatus& status, const Inventory& held);

// Builds the screens likely next from the shown scene and has its stage fetch their art ahead.
void fetchAheadFrom(Scene& shown);

}  // namespace game
