/*
 * Holds the ways between the house's rooms as one table and turns its rows into working hotspots.
 * Small builders describe how a row leads on, exitsOf picks the rows of one room, and addExit
 * attaches a row to the room it is given. Whether a hotspot shows is settled when its row is
 * added, while the conditions of moves and cutscenes are asked at the tap. A cutscene on the way
 * comes first: only when it does not play does the row's own move or door rule run.
 */
#include "game/scenes/house/HouseExits.h"

#include <algorithm>

#include "game/managers/GameStatus.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/house/Doors.h"

namespace game {

namespace {
// A plain move needs nothing but the row's way, so a default Leads is enough.
Leads moves() { return {}; }
// Moves while the condition holds; otherwise takes the other way, or does nothing.
Leads movesWhile(Condition c, std::optional<Way> otherwise = std::nullopt) {
    // The condition is asked at the tap, not when the room is set up. Without a second way addExit
    // hands it to the room's exit; with one, addExit chooses between the two ways itself.
    Leads l;
    l.kind = Leads::MovesWhile;
    l.leadsOn = std::move(c);
    l.otherwise = std::move(otherwise);
    return l;
}
// Both arguments are status flags, not items: one for the key, one for the door being unlocked.
// They are only stored here and read when the door is tapped.
Leads locked(Field key, Field unlock) {
    Leads l;
    l.kind = Leads::LockedDoor;
    l.key = key;
    l.unlock = unlock;
    return l;
}
// For doors with a rule of their own. The rule gets the status at the tap and may change it, so
// asking it is not a free test.
Leads door(DoorRule rule) {
    Leads l;
    l.kind = Leads::Door;
    l.rule = std::move(rule);
    return l;
}
// For a tap that changes the story as well as the room; the flag is raised before the player
// leaves.
Leads setsThenMoves(Field f) {
    Leads l;
    l.kind = Leads::SetsThenMoves;
    l.sets = f;
    return l;
}

// An empty condition, which addExit takes as shown without calling it. It therefore cannot go into
// allOf or stand as a cutscene's condition, since both of those are called.
const Condition always = nullptr;
// Keeps the field, not its value: the table is built once, so the flag has to be read afresh at
// each call.
Condition isSet(Field f) { return [f](const GameStatus& s) { return s.getBool(f); }; }
Condition notSet(Field f) { return [f](const GameStatus& s) { return !s.getBool(f); }; }
// Owns its list, because the table outlives the braces it was written in. It stops at the first
// condition that fails, and an empty list counts as true.
Condition allOf(std::vector<Condition> all) {
    return [all = std::move(all)](const GameStatus& s) {
        return std::all_of(all.begin(), all.end(), [&](const Condition& c) { return c(s); });
    };
}

using F = Flags;
using R = Rooms;
using S = Scenes;
}  // namespace

// From, hotspot, shown when, how it leads on, {to, out, in}.
const std::vector<HouseExit>& houseExits() {
    // Built on the first call and never changed, so pointers to its rows stay good. The ids must
    // fit at both ends: House01 leaves by 3 and enters House13 by 1, and the way back leaves by 1
    // and enters by 3. A fifth part, where given, is the cutscene, its condition and the out id
    // used for it. Some close-ups rely on the condition here: House22_0 and House28_0 offer their
    // key without testing its flag, so their rows must stay hidden once it is taken.
    static const std::vector<HouseExit> rows = {
        {R::House01, "door1Btn", always, door(doors::houseDoor), {R::House02, "2", "1"}},
        {R::House01, "btn01", always, moves(), {R::House13, "3", "1"}},
        {R::House01, "btn02", always, moves(), {R::House11, "4", "2"}},
        {R::House01, "lockbtn", always, movesWhile(notSet(F::isHouseDoorUnlock)), {R::House01_0, "1", "1"}},
        {R::House01_0, "backBtn", always, moves(), {R::House01, "1", "1"}},
        {R::House02, "door1Btn", always, door(doors::houseDoor), {R::House01, "1", "2"}},
        {R::House02, "door2Btn", always, moves(), {R::House05, "3", "1"}},
        {R::House02, "btn01", always, moves(), {R::House03, "2", "1"}},
        {R::House02, "btn02", always, moves(), {R::House06, "4", "1"}},
        {R::House03, "btn01", always, moves(), {R::House02, "1", "2"}},
        {R::House03, "doorBtn01", always, door(doors::frontDoorInside), {R::House11, "3", "1"}},
        {R::House03, "doorBtn02", always, locked(F::isKey[0], F::isUnlock[0]), {R::House04, "2", "1"}},
        {R::House04, "doorBtn", always, moves(), {R::House03, "1", "2"}},
        {R::House04, "btn01", notSet(F::isKey[1]), moves(), {R::House04_0, "2", "2"}},
        {R::House04_0, "backBtn", always, moves(), {R::House04, "2", "2"}},
        {R::House05, "doorBtn", always, moves(), {R::House02, "1", "3"}},
        // Door 1 shows the hidden room the first time it lets the player through.
        {R::House06, "doorBtn", always, locked(F::isKey[1], F::isUnlock[1]), {R::House14, "2", "1"},
         {S::HiddenMovie, allOf({isSet(F::isKey[1]), isSet(F::isUnlock[1]), notSet(F::isHiddenShown)}), "2"}},
        {R::House06, "btn01", always, moves(), {R::House02, "1", "4"}},
        {R::House06, "btn02", always, moves(), {R::House07, "3", "1"}},
        {R::House07, "doorbtn01", always, locked(F::isKey[3], F::isUnlock[3]), {R::House19, "3", "1"}},
        {R::House07, "doorbtn02", always, door(doors::door2), {R::House16, "3", "3"}},
        {R::House07, "btn01", always, moves(), {R::House06, "1", "3"}},
        {R::House07, "btn02", always, moves(), {R::House08, "2", "1"}},
        {R::House08, "doorbtn", always, moves(), {R::House22, "3", "2"}},
        {R::House08, "btn01", always, moves(), {R::House09, "2", "1"}},
        {R::House08, "btn02", always, moves(), {R::House07, "1", "2"}},
        {R::House08, "btn03", [](const GameStatus& s) { return !s.getBool(F::isKey[3]) && s.getBool(F::isDogDown); },
         moves(), {R::House08_0, "2", "1"}},
        {R::House08_0, "backBtn", always, moves(), {R::House08, "1", "2"}},
        {R::House09, "doorbtn01", always, locked(F::isKey[5], F::isUnlock[5]), {R::House23, "4", "1"}},
        // The first try at door 4 with its key found, before it is unlocked, ends in the attack.
        {R::House09, "doorbtn02", always, door(doors::door4), {R::House24, "3", "1"},
         {S::BeAttackMovie, allOf({isSet(F::isKey[4]), notSet(F::isUnlock[4]), notSet(F::isAttacked)}), "2"}},
        {R::House09, "btn01", always, moves(), {R::House10, "2", "1"}},
        {R::House09, "btn02", always, moves(), {R::House08, "1", "2"}},
        {R::House10, "doorbtn01", always, locked(F::isKey[6], F::isUnlock[6]), {R::House29, "3", "3"}},
        {R::House10, "doorbtn02", always, door(doors::neverOpens), {}},
        {R::House10, "btn01", always, moves(), {R::House09, "1", "2"}},
        {R::House11, "btn01", always, moves(), {R::House01, "2", "4"}},
        {R::House11, "btn02", always, moves(), {R::House12, "3", "1"}},
        {R::House11, "doorBtn", always, door(doors::frontDoorOutside), {R::House03, "1", "3"}},
        {R::House12, "btn01", always, moves(), {R::House11, "1", "3"}},
        {R::House12, "btn02", isSet(F::isPlaneOnTree), moves(), {R::House12_0, "2", "1"}},
        {R::House12_0, "backBtn", always, moves(), {R::House12, "1", "2"}},
        {R::House13, "btn01", [](const GameStatus& s) { return !s.getBool(F::isDogOut) || s.getBool(F::isDogDown); },
         moves(), {R::House01, "1", "3"}},
        {R::House13, "doorBtn", always, door(doors::kitchenDoorOutside), {R::House17, "2", "1"}},
        // With the dog released the same tap enters House06 by intro 2, after the cutscene by 3.
        {R::House14, "doorBtn", always, moves(), {R::House06, "1", "2"},
         {S::ReleaseDogMovie, allOf({isSet(F::isKey[2]), notSet(F::isDogOut)}), "1"}},
        {R::House14, "doorbtn02", always, locked(F::isSilverKey, F::isSilverUnlock), {R::House15, "3", "1"}},
        {R::House14, "btn01", always, moves(), {R::House14_0, "2", "1"}},
        {R::House14, "btn02", notSet(F::isSilverKey), moves(), {R::House14_1, "2", "1"}},
        {R::House14_0, "backBtn", always, moves(), {R::House14, "1", "2"}},
        {R::House14_1, "backBtn", always, moves(), {R::House14, "1", "2"}},
        {R::House15, "doorbtn", always, moves(), {R::House14, "1", "3"}},
        {R::House15, "btn01", notSet(F::isKey[2]), moves(), {R::House15_0, "2", "1"}},
        {R::House15_0, "backBtn", always, moves(), {R::House15, "1", "2"}},
        {R::House16, "btn01", always, moves(), {R::House18, "2", "1"}},
        {R::House16, "btn02", always, moves(), {R::House17, "1", "2"}},
        {R::House16, "doorBtn", always, door(doors::door2KitchenSide), {R::House07, "3", "3"}},
        {R::House17, "btn01", always, moves(), {R::House16, "2", "1"}},
        {R::House17, "btn02", [](const GameStatus& s) { return !(s.getBool(F::isWine) && s.getBool(F::isPlate)); },
         moves(), {R::House17_0, "3", "1"}},
        {R::House17, "doorBtn", always, door(doors::kitchenDoorInside), {R::House13, "1", "2"}},
        {R::House17_0, "backBtn", always, moves(), {R::House17, "1", "3"}},
        {R::House18, "btn01", always, moves(), {R::House16, "1", "2"}},
        {R::House19, "btn01", always, moves(), {R::House07, "1", "3"}},
        {R::House19, "btn02", always, moves(), {R::House20, "2", "2"},
         {S::DeadManMovie, allOf({isSet(F::isAttacked), notSet(F::isDeadMan)}), "2"}},
        {R::House19, "btn03", notSet(F::isWater), moves(), {R::House19_0, "3", "1"}},
        {R::House19_0, "backBtn", always, moves(), {R::House19, "1", "3"}},
        {R::House20, "btn01", always, moves(), {R::House19, "2", "2"}},
        {R::House20, "btn02", always, moves(), {R::House21, "1", "1"}},
        {R::House21, "btn01", always, moves(), {R::House20, "1", "1"}},
        {R::House22, "btn01", always, moves(), {R::House08, "2", "3"}},
        {R::House22, "btn02", notSet(F::isKey[0]), moves(), {R::House22_0, "1", "1"}},
        {R::House22_0, "backBtn", always, moves(), {R::House22, "1", "1"}},
        {R::House23, "btn01", always, moves(), {R::House09, "1", "4"}},
        {R::House24, "btn01", always, moves(), {R::House09, "1", "3"}},
        {R::House24, "btn02", always, moves(), {R::House25, "3", "1"}},
        {R::House24, "btn03", always, moves(), {R::House27, "2", "1"}},
        {R::House25, "btn01", always, moves(), {R::House24, "1", "3"}},
        {R::House25, "btn02", always, moves(), {R::House26, "2", "1"}},
        {R::House26, "btn01", always, moves(), {R::House25, "1", "2"}},
        {R::House27, "btn01", always, moves(), {R::House24, "1", "2"}},
        {R::House27, "btn02", always, moves(), {R::House28, "2", "1"}},
        {R::House28, "btn01", always, moves(), {R::House27, "1", "2"}},
        {R::House28, "btn02", notSet(F::isKey[6]), moves(), {R::House28_0, "1", "1"}},
        {R::House28_0, "backBtn", always, moves(), {R::House28, "1", "1"}},
        {R::House29, "btn01", always, moves(), {R::House30, "1", "2"}},
        {R::House29, "btn02", always, moves(), {R::House32, "2", "2"}},
        {R::House29, "btn03", always, moves(), {R::House10, "3", "3"}},
        {R::House30, "btn01", always, moves(), {R::House29, "2", "1"}},
        {R::House30, "btn02", always, moves(), {R::House31, "3", "2"}, {S::OldGuyMovie, notSet(F::isOldGuyShown), "1"}},
        {R::House31, "btn01", always, moves(), {R::House30, "2", "3"}},
        {R::House31, "doc", [](const GameStatus& s) { return s.getBool(F::isOldGuyShown) && !s.getBool(F::isOldGuyOnBed); },
         setsThenMoves(F::isOldGuyOnBed), {R::House30, "1", "1"}},
        {R::House32, "btn01", always, moves(), {R::House29, "2", "2"}},
        {R::House32, "mirrorbtn",
         [](const GameStatus& s) {
             // With the mirror down but not open, either the light or the stone man is enough. In
             // the dark without him there is no way to the keyholes.
             return !s.getBool(F::isMirrorOpen) && s.getBool(F::isMirrorDown) &&
                    (s.getBool(F::isMirrorLightOn) || s.getBool(F::isStoneManIn));
         },
         moves(), {R::House32_1, "1", "1"}},
        // The pad leads to its keypad until the slot has shown, then to the slot.
        {R::House32, "padbtn",
         [](const GameStatus& s) {
             // In the dark the pad cannot be tapped before the slot has shown; afterwards the
             // light no longer matters. So a lit room without the slot leads to House32_0, and
             // once the slot has shown, lit or dark, the same tap leads to House32_2.
             return !s.getBool(F::isMirrorOpen) && s.getBool(F::isMirrorDown) &&
                    (s.getBool(F::isMirrorLightOn) || s.getBool(F::isSlotShown));
         },
         movesWhile(notSet(F::isSlotShown), Way{R::House32_2, "1", "1"}), {R::House32_0, "1", "1"}},
        {R::House32_0, "backBtn", always, moves(), {R::House32, "1", "1"}},
        {R::House32_1, "backBtn", always, moves(), {R::House32, "1", "1"}},
        {R::House32_2, "backBtn", always, moves(), {R::House32, "1", "1"}},
    };
    return rows;
}

std::vector<const HouseExit*> exitsOf(SceneId room) {
    std::vector<const HouseExit*> out;
    // By reference, since the address of the table's own row is kept; a copy would be gone after
    // each turn. Rows come out in table order, and a room without rows gives an empty list.
    for (auto& row : houseExits())
        if (room == row.from) out.push_back(&row);
    return out;
}

namespace {
// What a tap on an exit with a cutscene on the way does when the cutscene does not play: the
// row's own way (moves, a locked door or a door with its rule).
std::function<void()> ownAction(PlayableScene& room, const HouseExit& row) {
    const Leads& l = row.leads;
    // Stays empty for a plain move. The other two kinds have no branch here, so a row with a
    // cutscene must be a move, a locked door or a door with a rule; a MovesWhile condition or a
    // flag to set would be passed over.
    DoorRule rule;
    if (l.kind == Leads::LockedDoor)
        rule = [key = l.key, unlock = l.unlock](GameStatus& s) { return lockedDoorRule(s, key, unlock); };
    else if (l.kind == Leads::Door)
        rule = l.rule;
    // The rule and the way are copied, but the room is held by reference and must outlive the
    // action.
    return [&room, rule, way = row.way] {
        if (!rule) {
            room.leave(way);
            return;
        }
        DoorAnswer a = rule(GameStatus::getInstance());
        // A refusal shows its line, or nothing when the line is empty. The second door of House10
        // has an empty way, so its rule must never answer with a pass.
        if (a.pass) room.leave(way);
        else if (!a.line.empty()) TextContentManager::getInstance().updateDiaSubtitle(a.line);
    };
}
}  // namespace

void addExit(PlayableScene& room, const HouseExit& row) {
    auto& s = GameStatus::getInstance();
    // Worked out once, as the row is added: a flag that changes while the player stays in the room
    // does not show or hide the hotspot until the row is added again.
    bool shown = !row.shown || row.shown(s);
    const Leads& l = row.leads;
    if (const OnTheWay& c = row.onTheWay; c.cutscene) {
        room.initItem(
            row.hotspot,
            [&room, c, own = ownAction(room, row)] {
                // The cutscene takes the place of the row's way and of its rule. At door 4, with
                // key4 found and neither the unlock nor the attack flag set, the tap leaves for
                // BeAttackMovie and the rule door4 is not asked. After the attack the condition
                // fails and the rule decides.
                if (c.plays(GameStatus::getInstance())) room.leave(Way{c.cutscene, c.out, ""});
                else own();
            },
            shown);
        return;
    }
    switch (l.kind) {
        case Leads::Moves: room.exit(row.hotspot, row.way, shown); break;
        case Leads::MovesWhile:
            if (!l.otherwise) {
                room.exit(row.hotspot, row.way, shown, l.leadsOn);
                break;
            }
            room.initItem(
                row.hotspot,
                [&room, cond = l.leadsOn, way = row.way, other = *l.otherwise] {
                    // One hotspot, two targets: for the pad of House32, way is the keypad and
                    // other is the slot.
                    room.leave(cond(GameStatus::getInstance()) ? way : other);
                },
                shown);
            break;
        // The shown condition is not passed on for either kind of door, so such rows keep to
        // "always", as those in the table do.
        case Leads::LockedDoor: room.lockedDoor(row.hotspot, l.key, l.unlock, row.way); break;
        case Leads::Door: room.door(row.hotspot, l.rule, row.way); break;
        case Leads::SetsThenMoves: {
            Field f = l.sets;
            Way way = row.way;
            room.initItem(
                row.hotspot,
                [&room, f, way] {
                    // Set before leaving, because House30 reads this flag in its initRoom to
                    // decide whether the old man is in the bed.
                    GameStatus::getInstance().set(f, true);
                    room.leave(way);
                },
                shown);
            break;
        }
    }
}

}  // namespace game
