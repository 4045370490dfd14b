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

struct HouseExit {
    const char* from;
    const char* hotspot;
    Condition shown;  // read when the room is built; none: always
    Leads leads;
    Way way;
    // The cutscene that plays on the way, instead of moving, until it has been seen once.
    // Cutscenes are not in the game yet: until they are, the tap does what it does without.
    const char* cutsceneOnTheWay = nullptr;
};

const std::vector<HouseExit>& houseExits();
std::vector<const HouseExit*> exitsOf(std::string_view room);

class PlayableScene;
// Registers one row on the room (the room's helpers do the work).
void addExit(PlayableScene& room, const HouseExit& row);

}  // namespace game
