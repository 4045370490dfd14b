#pragma once
// The rules of the house's doors that are not plain locked doors, and door 4. Each reads the
// flags at the tap; some unlock.
#include "game/scenes/PlayableScene.h"

namespace game::doors {

// House01 and House02 "door1Btn": open while the keypad has unlocked it.
DoorAnswer houseDoor(GameStatus& s);
// House03 "doorBtn01": broken for good once the dog is out; else the first tap unlocks it.
DoorAnswer frontDoorInside(GameStatus& s);
// House11 "doorBtn": it can only be unlocked from inside.
DoorAnswer frontDoorOutside(GameStatus& s);
// House17 "doorBtn": the first tap unlocks it from inside.
DoorAnswer kitchenDoorInside(GameStatus& s);
// House13 "doorBtn": open once unlocked from inside.
DoorAnswer kitchenDoorOutside(GameStatus& s);
// Door 2 from House07: a locked door on key2 until the kitchen is wrecked, then shut for good.
DoorAnswer door2(GameStatus& s);
// Door 2 from House16, the kitchen side: no key, shut for good once the kitchen is wrecked.
DoorAnswer door2KitchenSide(GameStatus& s);
// Door 4, House09 "doorbtn02": the only door that asks what the player holds, after the attack.
DoorAnswer door4(GameStatus& s);
// House10 "doorbtn02".
DoorAnswer neverOpens(GameStatus& s);

}  // namespace game::doors
