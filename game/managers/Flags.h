/*
 * Supplies compile-time field names that GameStatus turns into string lookups: its typed calls
 * take a Field and pass on the text inside it. Nothing here holds a value or a value's kind; both
 * come from what GameStatus stores. A new constant therefore also needs a default in the
 * GameStatus constructor if it should exist before its first write.
 */
#pragma once
// The names of the progress record's fields, one constant each. Code reads and writes the
// record only through these, so a misspelt flag does not compile. The record itself stays an
// open set: a save may carry names this build does not know, and they are kept.
#include <string_view>

namespace game {

// The name of one progress field. Made only here.
struct Field {
    // Only a view: the characters must outlive the Field, as the string literals below do. A Field
    // made from a temporary string would dangle.
    std::string_view name;
    // Explicit, so a bare string cannot slip into GameStatus::get() or set(); names from outside
    // go through field() and setField().
    constexpr explicit Field(std::string_view n) : name(n) {}
    constexpr bool operator==(const Field&) const = default;
};

struct Flags {
    // The text, not the C++ identifier, is the lookup key. Changing a text makes values stored
    // under the old one unreachable through the constant.
    static constexpr Field isExtraMode{"isExtraMode"};
    static constexpr Field isHook{"isHook"};
    static constexpr Field isHouseDoorUnlock{"isHouseDoorUnlock"};
    static constexpr Field isFrontDoorUnlock{"isFrontDoorUnlock"};
    static constexpr Field isFrontDoorBroken{"isFrontDoorBroken"};
    static constexpr Field isDogOut{"isDogOut"};
    static constexpr Field isDogDown{"isDogDown"};
    static constexpr Field isKichenUnlock{"isKichenUnlock"};
    static constexpr Field isSilverUnlock{"isSilverUnlock"};
    static constexpr Field isLighter1{"isLighter1"};
    // The coloured keys 0 … 7 and their doors.
    static constexpr Field isKey[8] = {Field{"isKey0"}, Field{"isKey1"}, Field{"isKey2"}, Field{"isKey3"},
                                       Field{"isKey4"}, Field{"isKey5"}, Field{"isKey6"}, Field{"isKey7"}};
    // Entry i carries the text "isUnlock" followed by i, in step with isKey[i]. Indexing is
    // unchecked, so i must stay within 0 to 7.
    static constexpr Field isUnlock[8] = {Field{"isUnlock0"}, Field{"isUnlock1"}, Field{"isUnlock2"},
                                          Field{"isUnlock3"}, Field{"isUnlock4"}, Field{"isUnlock5"},
                                          Field{"isUnlock6"}, Field{"isUnlock7"}};
    static constexpr Field isSilverKey{"isSilverKey"};
    static constexpr Field isKichenBroken{"isKichenBroken"};
    static constexpr Field isKichenBright{"isKichenBright"};
    static constexpr Field isWine{"isWine"};
    static constexpr Field isPlate{"isPlate"};
    // Starts true in a new record, unlike isPlaneOnGround.
    static constexpr Field isPlaneOnTree{"isPlaneOnTree"};
    static constexpr Field isPlaneOnGround{"isPlaneOnGround"};
    static constexpr Field isHiddenShown{"isHiddenShown"};
    static constexpr Field isCup{"isCup"};
    static constexpr Field isWater{"isWater"};
    static constexpr Field isAttacked{"isAttacked"};
    static constexpr Field isWakeUp{"isWakeUp"};
    static constexpr Field isDeadMan{"isDeadMan"};
    static constexpr Field isBox{"isBox"};
    static constexpr Field isDiary{"isDiary"};
    static constexpr Field isMirrorDown{"isMirrorDown"};
    static constexpr Field isMirrorLightOn{"isMirrorLightOn"};
    static constexpr Field isSlotShown{"isSlotShown"};
    static constexpr Field isStoneManIn{"isStoneManIn"};
    static constexpr Field isStoneMan{"isStoneMan"};
    // A list, not a flag: it starts with seven unset entries.
    static constexpr Field keyArray{"keyArray"};
    static constexpr Field isMirrorOpen{"isMirrorOpen"};
    static constexpr Field isFolder{"isFolder"};
    static constexpr Field isOldGuyShown{"isOldGuyShown"};
    static constexpr Field isOldGuyOnBed{"isOldGuyOnBed"};
    static constexpr Field isWaterUsed{"isWaterUsed"};
    static constexpr Field isFolderUsed{"isFolderUsed"};
    static constexpr Field isWire{"isWire"};
    static constexpr Field isWireUsed{"isWireUsed"};
    static constexpr Field isReadyEnding{"isReadyEnding"};
    static constexpr Field isWaterRequest{"isWaterRequest"};
    static constexpr Field isFolderRequest{"isFolderRequest"};
    static constexpr Field gameTime{"gameTime"};
    static constexpr Field gameStartTime{"gameStartTime"};
    static constexpr Field saveTime{"saveTime"};
    // Text, so a leading zero survives.
    static constexpr Field pswdOnPaper{"pswdOnPaper"};
    // This field and the three after it get no default: has() answers false and getText() gives an
    // empty text until something writes them.
    static constexpr Field currentSceneRoomId{"currentSceneRoomId"};
    static constexpr Field currentSceneId{"currentSceneId"};
    static constexpr Field currentSceneInId{"currentSceneInId"};
    static constexpr Field selectedKey{"selectedKey"};
};

}  // namespace game
