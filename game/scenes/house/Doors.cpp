/*
 * Holds the rules for doors that need more than a key flag and an unlock flag. Each rule takes the
 * progress flags at the tap and answers whether to pass or which line to say; some also record an
 * unlock.
 */
#include "game/scenes/house/Doors.h"

#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"

namespace game::doors {

namespace {
const DoorAnswer kPass{true, {}};
DoorAnswer stay(const char* line) { return {false, line}; }
}  // namespace

DoorAnswer houseDoor(GameStatus& s) { return s.getBool(Flags::isHouseDoorUnlock) ? kPass : stay("door_lock"); }

// Broken outranks unlocked. Otherwise the first tap from inside unlocks and stays, and the second
// passes.
DoorAnswer frontDoorInside(GameStatus& s) {
    if (s.getBool(Flags::isFrontDoorBroken)) return stay("cannot_open");
    if (!s.getBool(Flags::isFrontDoorUnlock)) {
        s.set(Flags::isFrontDoorUnlock, true);
        return stay("unlock_door");
    }
    return kPass;
}

// This side only reads the flags: until the door was unlocked from inside, it answers "door_lock".
DoorAnswer frontDoorOutside(GameStatus& s) {
    if (s.getBool(Flags::isFrontDoorBroken)) return stay("cannot_open");
    return s.getBool(Flags::isFrontDoorUnlock) ? kPass : stay("door_lock");
}

DoorAnswer kitchenDoorInside(GameStatus& s) {
    if (!s.getBool(Flags::isKichenUnlock)) {
        s.set(Flags::isKichenUnlock, true);
        return stay("unlock_door");
    }
    return kPass;
}

DoorAnswer kitchenDoorOutside(GameStatus& s) { return s.getBool(Flags::isKichenUnlock) ? kPass : stay("door_lock"); }

DoorAnswer door2(GameStatus& s) {
    // Tested before the shared rule, so a tap in the broken state cannot set the unlock flag.
    if (s.getBool(Flags::isKichenBroken)) return stay("cannot_open");
    return lockedDoorRule(s, Flags::isKey[2], Flags::isUnlock[2]);
}

DoorAnswer door2KitchenSide(GameStatus& s) {
    return s.getBool(Flags::isKichenBroken) ? stay("cannot_open") : kPass;
}

DoorAnswer door4(GameStatus& s) {
    if (!s.getBool(Flags::isKey[4])) return stay("door_lock");
    // Once unlocked, the door no longer asks for the item in the inventory.
    if (s.getBool(Flags::isUnlock[4])) return kPass;
    // Before the attack the tap never gets here: the attack plays on the way (HouseExits.cpp).
    // After it the key must be in hand again.
    if (Inventory::getInstance().hasItem("key4")) {
        s.set(Flags::isUnlock[4], true);
        return stay("unlock_door");
    }
    return stay("door_lock");
}

DoorAnswer neverOpens(GameStatus&) { return stay("door_lock"); }

}  // namespace game::doors
