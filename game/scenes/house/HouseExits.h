#pragma once
// The house's exit table: every hotspot that leaves a room, where it leads and on what
// condition, in room order. HouseExits.cpp is the one place to read a room's ways out.
#include <optional>
#include <string_view>
#include <vector>

#include "game/scenes/PlayableScene.h"

namespace game {

// How a tap on the hotspot leads on.
struct Leads {
    enum Kind { Moves, MovesWhile, LockedDoor, Door, SetsThenMoves } kind = Moves;
    Condition leadsOn;               // MovesWhile
    Field key{""}, unlock{""};       // LockedDoor
    DoorRule rule;                   // Door
    Field sets{""};                  // SetsThenMoves
    std::optional<Way> otherwise;    // MovesWhile: the way when the condition fails
};

// A cutscene that plays instead of the tap's own effect while its condition holds (read at the
// tap, before the door is asked). The cutscene records that it was seen and enters a room itself.
struct OnTheWay {
    SceneId cutscene;  // none: no cutscene on the way
    Condition plays;
    const char* out = "";  // this room's outro id towards it
};

struct HouseExit {
    SceneId from;
    const char* hotspot;
    Condition shown;  // read when the room is built; none: always
    Leads leads;
    Way way;
    OnTheWay onTheWay = {};
};

const std::vector<HouseExit>& houseExits();
std::vector<const HouseExit*> exitsOf(SceneId room);

class PlayableScene;
// Registers one row on the room (the room's helpers do the work).
void addExit(PlayableScene& room, const HouseExit& row);

}  // namespace game
