#pragma once
// What the player may see next from the screen at rest: the screens one tap away through its
// exits (the rooms behind its doors, the room a close-up returns to, a cutscene a door plays
// on the way), the likeliest first. While the screen rests their art is fetched ahead, into the
// room the renderer's cache can spare, so that the tap that leads there finds it ready.
#include <vector>

#include "game/managers/SceneIds.h"

namespace game {

class Scene;
class GameStatus;

// The screens one tap away from the room, as the flags stand, in the exit table's order,
// each named once and never the room itself.
std::vector<SceneId> likelyNext(SceneId room, const GameStatus& status);

// Builds the screens likely next from the shown scene and has its stage fetch their art ahead.
void fetchAheadFrom(Scene& shown);

}  // namespace game
