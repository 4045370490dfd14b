/*
 * Holds the ways between the rooms of the house as one table and turns its rows into hotspots.
 * Small factories build the Leads value that says how a row behaves, and the conditions read the
 * shared GameStatus. exitsOf picks the rows of one room by name, and addExit puts a single row
 * into a room, choosing the room call by the kind of lead. Whether a plain hotspot shows is
 * settled when its row is added, while a choice between two ways is made at the tap.
 */
#include "game/scenes/house/HouseExits.h"

#include "game/managers/GameStatus.h"
#include "game/scenes/house/Doors.h"

namespace game {

namespace {
// Relies on a default-made Leads being of kind Moves, since nothing is filled in here.
Leads moves() { return {}; }
// Moves while the condition holds; otherwise takes the other way, or does nothing.
Leads movesWhile(Condition c, std::optional<Way> otherwise = std::nullopt) {
    // A condition given together with a second way must be callable: addExit calls it at the tap
    // without testing for null, so the null "always" does not fit there.
    Leads l;
    l.kind = Leads::MovesWhile;
    l.leadsOn = std::move(c);
    l.otherwise = std::move(otherwise);
    return l;
}
// Takes the flag for holding the key first and the flag for the opened lock second. Both have the
// same type, so swapping them would still compile.
Leads locked(Field key, Field unlock) {
    Leads l;
    l.kind = Leads::LockedDoor;
    l.key = key;
    l.unlock = unlock;
    return l;
}
// For doors whose behaviour needs more than one key and one lock flag; the rule itself decides.
// With neverOpens, as in House10, the row's way is left empty.
Leads door(DoorRule rule) {
    Leads l;
    l.kind = Leads::Door;
    l.rule = std::move(rule);
    return l;
}
// The flag is only stored here; it is set to true when the hotspot is tapped.
Leads setsThenMoves(Field f) {
    Leads l;
    l.kind = Leads::SetsThenMoves;
    l.sets = f;
    return l;
}

// A null condition means "no condition": addExit tests for null before calling it and then treats
// the hotspot as shown.
const Condition always = nullptr;
// The field is captured by value because the parameter is gone once the factory returns. The flag
// is read at each call, so the answer follows the current status.
Condition isSet(Field f) { return [f](const GameStatus& s) { return s.getBool(f); }; }
Condition notSet(Field f) { return [f](const GameStatus& s) { return !s.getBool(f); }; }

using F = Flags;
}  // namespace

// From, hotspot, shown when, how it leads on, {to, out, in}.
const std::vector<HouseExit>& houseExits() {
    // Built once, on the first call, and const from then on, so pointers to its rows stay valid.
    // The out and in numbers should be kept in step with the row that leads back: House01 goes to
    // House11 by {"4", "2"}, and House11 returns by {"2", "4"}. Some rows also end in a movie
    // name, which addExit does not read.
    static const std::vector<HouseExit> rows = {
        {"House01", "door1Btn", always, door(doors::houseDoor), {"House02", "2", "1"}},
        {"House01", "btn01", always, moves(), {"House13", "3", "1"}},
        {"House01", "btn02", always, moves(), {"House11", "4", "2"}},
        {"House01", "lockbtn", always, movesWhile(notSet(F::isHouseDoorUnlock)), {"House01_0", "1", "1"}},
        {"House01_0", "backBtn", always, moves(), {"House01", "1", "1"}},
        {"House02", "door1Btn", always, door(doors::houseDoor), {"House01", "1", "2"}},
        {"House02", "door2Btn", always, moves(), {"House05", "3", "1"}},
        {"House02", "btn01", always, moves(), {"House03", "2", "1"}},
        {"House02", "btn02", always, moves(), {"House06", "4", "1"}},
        {"House03", "btn01", always, moves(), {"House02", "1", "2"}},
        {"House03", "doorBtn01", always, door(doors::frontDoorInside), {"House11", "3", "1"}},
        {"House03", "doorBtn02", always, locked(F::isKey[0], F::isUnlock[0]), {"House04", "2", "1"}},
        {"House04", "doorBtn", always, moves(), {"House03", "1", "2"}},
        {"House04", "btn01", notSet(F::isKey[1]), moves(), {"House04_0", "2", "2"}},
        {"House04_0", "backBtn", always, moves(), {"House04", "2", "2"}},
        {"House05", "doorBtn", always, moves(), {"House02", "1", "3"}},
        {"House06", "doorBtn", always, locked(F::isKey[1], F::isUnlock[1]), {"House14", "2", "1"}, "HiddenMovie"},
        {"House06", "btn01", always, moves(), {"House02", "1", "4"}},
        {"House06", "btn02", always, moves(), {"House07", "3", "1"}},
        {"House07", "doorbtn01", always, locked(F::isKey[3], F::isUnlock[3]), {"House19", "3", "1"}},
        {"House07", "doorbtn02", always, door(doors::door2), {"House16", "3", "3"}},
        {"House07", "btn01", always, moves(), {"House06", "1", "3"}},
        {"House07", "btn02", always, moves(), {"House08", "2", "1"}},
        {"House08", "doorbtn", always, moves(), {"House22", "3", "2"}},
        {"House08", "btn01", always, moves(), {"House09", "2", "1"}},
        {"House08", "btn02", always, moves(), {"House07", "1", "2"}},
        {"House08", "btn03", [](const GameStatus& s) { return !s.getBool(F::isKey[3]) && s.getBool(F::isDogDown); },
         moves(), {"House08_0", "2", "1"}},
        {"House08_0", "backBtn", always, moves(), {"House08", "1", "2"}},
        {"House09", "doorbtn01", always, locked(F::isKey[5], F::isUnlock[5]), {"House23", "4", "1"}},
        {"House09", "doorbtn02", always, door(doors::door4), {"House24", "3", "1"}, "BeAttackMovie"},
        {"House09", "btn01", always, moves(), {"House10", "2", "1"}},
        {"House09", "btn02", always, moves(), {"House08", "1", "2"}},
        {"House10", "doorbtn01", always, locked(F::isKey[6], F::isUnlock[6]), {"House29", "3", "3"}},
        {"House10", "doorbtn02", always, door(doors::neverOpens), {}},
        {"House10", "btn01", always, moves(), {"House09", "1", "2"}},
        {"House11", "btn01", always, moves(), {"House01", "2", "4"}},
        {"House11", "btn02", always, moves(), {"House12", "3", "1"}},
        {"House11", "doorBtn", always, door(doors::frontDoorOutside), {"House03", "1", "3"}},
        {"House12", "btn01", always, moves(), {"House11", "1", "3"}},
        {"House12", "btn02", isSet(F::isPlaneOnTree), moves(), {"House12_0", "2", "1"}},
        {"House12_0", "backBtn", always, moves(), {"House12", "1", "2"}},
        {"House13", "btn01", [](const GameStatus& s) { return !s.getBool(F::isDogOut) || s.getBool(F::isDogDown); },
         moves(), {"House01", "1", "3"}},
        {"House13", "doorBtn", always, door(doors::kitchenDoorOutside), {"House17", "2", "1"}},
        // With the dog released the same tap enters House06 by intro 2, after the cutscene by 3.
        {"House14", "doorBtn", always, moves(), {"House06", "1", "2"}, "ReleaseDogMovie"},
        {"House14", "doorbtn02", always, locked(F::isSilverKey, F::isSilverUnlock), {"House15", "3", "1"}},
        {"House14", "btn01", always, moves(), {"House14_0", "2", "1"}},
        {"House14", "btn02", notSet(F::isSilverKey), moves(), {"House14_1", "2", "1"}},
        {"House14_0", "backBtn", always, moves(), {"House14", "1", "2"}},
        {"House14_1", "backBtn", always, moves(), {"House14", "1", "2"}},
        {"House15", "doorbtn", always, moves(), {"House14", "1", "3"}},
        {"House15", "btn01", notSet(F::isKey[2]), moves(), {"House15_0", "2", "1"}},
        {"House15_0", "backBtn", always, moves(), {"House15", "1", "2"}},
        {"House16", "btn01", always, moves(), {"House18", "2", "1"}},
        {"House16", "btn02", always, moves(), {"House17", "1", "2"}},
        {"House16", "doorBtn", always, door(doors::door2KitchenSide), {"House07", "3", "3"}},
        {"House17", "btn01", always, moves(), {"House16", "2", "1"}},
        {"House17", "btn02", [](const GameStatus& s) { return !(s.getBool(F::isWine) && s.getBool(F::isPlate)); },
         moves(), {"House17_0", "3", "1"}},
        {"House17", "doorBtn", always, door(doors::kitchenDoorInside), {"House13", "1", "2"}},
        {"House17_0", "backBtn", always, moves(), {"House17", "1", "3"}},
        {"House18", "btn01", always, moves(), {"House16", "1", "2"}},
        {"House19", "btn01", always, moves(), {"House07", "1", "3"}},
        {"House19", "btn02", always, moves(), {"House20", "2", "2"}, "DeadManMovie"},
        {"House19", "btn03", notSet(F::isWater), moves(), {"House19_0", "3", "1"}},
        {"House19_0", "backBtn", always, moves(), {"House19", "1", "3"}},
        {"House20", "btn01", always, moves(), {"House19", "2", "2"}},
        {"House20", "btn02", always, moves(), {"House21", "1", "1"}},
        {"House21", "btn01", always, moves(), {"House20", "1", "1"}},
        {"House22", "btn01", always, moves(), {"House08", "2", "3"}},
        {"House22", "btn02", notSet(F::isKey[0]), moves(), {"House22_0", "1", "1"}},
        {"House22_0", "backBtn", always, moves(), {"House22", "1", "1"}},
        {"House23", "btn01", always, moves(), {"House09", "1", "4"}},
        {"House24", "btn01", always, moves(), {"House09", "1", "3"}},
        {"House24", "btn02", always, moves(), {"House25", "3", "1"}},
        {"House24", "btn03", always, moves(), {"House27", "2", "1"}},
        {"House25", "btn01", always, moves(), {"House24", "1", "3"}},
        {"House25", "btn02", always, moves(), {"House26", "2", "1"}},
        {"House26", "btn01", always, moves(), {"House25", "1", "2"}},
        {"House27", "btn01", always, moves(), {"House24", "1", "2"}},
        {"House27", "btn02", always, moves(), {"House28", "2", "1"}},
        {"House28", "btn01", always, moves(), {"House27", "1", "2"}},
        {"House28", "btn02", notSet(F::isKey[6]), moves(), {"House28_0", "1", "1"}},
        {"House28_0", "backBtn", always, moves(), {"House28", "1", "1"}},
        {"House29", "btn01", always, moves(), {"House30", "1", "2"}},
        {"House29", "btn02", always, moves(), {"House32", "2", "2"}},
        {"House29", "btn03", always, moves(), {"House10", "3", "3"}},
        {"House30", "btn01", always, moves(), {"House29", "2", "1"}},
        {"House30", "btn02", always, moves(), {"House31", "3", "2"}, "OldGuyMovie"},
        {"House31", "btn01", always, moves(), {"House30", "2", "3"}},
        {"House31", "doc", [](const GameStatus& s) { return s.getBool(F::isOldGuyShown) && !s.getBool(F::isOldGuyOnBed); },
         setsThenMoves(F::isOldGuyOnBed), {"House30", "1", "1"}},
        {"House32", "btn01", always, moves(), {"House29", "2", "2"}},
        {"House32", "mirrorbtn",
         [](const GameStatus& s) {
             // In the dark the keyholes can be reached only once the stone man is in the slot.
             // Mirror down, light off and no stone man gives false; putting him in or switching
             // the light on gives true, until the mirror opens.
             return !s.getBool(F::isMirrorOpen) && s.getBool(F::isMirrorDown) &&
                    (s.getBool(F::isMirrorLightOn) || s.getBool(F::isStoneManIn));
         },
         moves(), {"House32_1", "1", "1"}},
        // The pad leads to its keypad until the slot has shown, then to the slot.
        {"House32", "padbtn",
         [](const GameStatus& s) {
             // Before the slot has shown, the pad can be tapped only with the light on, and the
             // tap goes to House32_0. Afterwards it works in the dark too and goes to House32_2.
             return !s.getBool(F::isMirrorOpen) && s.getBool(F::isMirrorDown) &&
                    (s.getBool(F::isMirrorLightOn) || s.getBool(F::isSlotShown));
         },
         movesWhile(notSet(F::isSlotShown), Way{"House32_2", "1", "1"}), {"House32_0", "1", "1"}},
        {"House32_0", "backBtn", always, moves(), {"House32", "1", "1"}},
        {"House32_1", "backBtn", always, moves(), {"House32", "1", "1"}},
        {"House32_2", "backBtn", always, moves(), {"House32", "1", "1"}},
    };
    return rows;
}

// Scans the whole table and keeps its order. The pointers refer to the static rows, so the caller
// must not free them; a name that no row starts from gives an empty list.
std::vector<const HouseExit*> exitsOf(std::string_view room) {
    std::vector<const HouseExit*> out;
    // The loop must take rows by reference: with a copy, the address pushed below would dangle.
    for (auto& row : houseExits())
        if (room == row.from) out.push_back(&row);
    return out;
}

// The handlers made here capture the room by reference, so it must outlive them. Ways, flags and
// conditions are copied into them.
void addExit(PlayableScene& room, const HouseExit& row) {
    auto& s = GameStatus::getInstance();
    // Evaluated once, now. A flag that changes later does not alter this value, so the row has to
    // be added again for the hotspot to appear or vanish.
    bool shown = !row.shown || row.shown(s);
    const Leads& l = row.leads;
    switch (l.kind) {
        case Leads::Moves: room.exit(row.hotspot, row.way, shown); break;
        case Leads::MovesWhile:
            // Without a second way, the condition goes to room.exit along with the row's own way,
            // as for "lockbtn" in House01.
            if (!l.otherwise) {
                room.exit(row.hotspot, row.way, shown, l.leadsOn);
                break;
            }
            // With a second way the hotspot leads somewhere either way, so the handler picks the
            // target itself.
            room.initItem(
                row.hotspot,
                [&room, cond = l.leadsOn, way = row.way, other = *l.otherwise] {
                    // The condition is read at the tap, not when the room is built. For the pad,
                    // isSlotShown false gives House32_0 and true gives House32_2.
                    room.leave(cond(GameStatus::getInstance()) ? way : other);
                },
                shown);
            break;
        // The two door kinds do not pass on "shown", so a show condition on such a row would have
        // no effect; their rows all use "always".
        case Leads::LockedDoor: room.lockedDoor(row.hotspot, l.key, l.unlock, row.way); break;
        case Leads::Door: room.door(row.hotspot, l.rule, row.way); break;
        case Leads::SetsThenMoves: {
            Field f = l.sets;
            Way way = row.way;
            room.initItem(
                row.hotspot,
                [&room, f, way] {
                    // The flag is set before leaving because the next room reads it: House30
                    // offers "doc" in bed only if isOldGuyOnBed is already set when its initRoom
                    // runs.
                    GameStatus::getInstance().set(f, true);
                    room.leave(way);
                },
                shown);
            break;
        }
    }
}

}  // namespace game
