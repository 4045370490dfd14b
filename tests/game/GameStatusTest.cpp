// The progress record: its defaults, its open set of fields and its paper password.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "GameHarness.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/scenes/house/Keyholes.h"

using game::GameStatus;
using game::StatusValue;

namespace {

// The game's code names progress fields by their constants only: a field spelt as text (and so
// possibly misspelt) does not compile; the open set by name is a separate, explicit door.
template <class T>
concept ReadsFlagsByText = requires(T& s) { s.getBool("isHook"); };
// A requires-expression yields false for an ill-formed call only when the call depends on a
// template parameter. Written directly on GameStatus, the same call would stop the compile, so the
// negative checks go through these concepts.
template <class T>
concept WritesFlagsByText = requires(T& s) { s.set("isHook", true); };
static_assert(!ReadsFlagsByText<GameStatus> && !WritesFlagsByText<GameStatus>);
// Closes the indirect way in: if text converted to Field by itself, a misspelt name could reach
// any function that takes a Field.
static_assert(!std::is_convertible_v<const char*, game::Field>);
// The positive counterpart. Without it the negative assertions above would also hold if getBool
// were renamed or removed.
static_assert(requires(GameStatus& s) { s.getBool(game::Flags::isHook); });

TEST(GameStatus, FreshRecordDefaults) {
    harness::GameServices services;
    auto& s = GameStatus::getInstance();
    // The names are the record's own keys, so a spelling such as isKichenUnlock must stay as it is
    // or hasField fails. keyArray is expected as a list of seven unset values, not as zeros.
    const std::pair<const char*, StatusValue> defaults[] = {
        {"isExtraMode", false},     {"isHook", false},          {"isHouseDoorUnlock", false},
        {"isFrontDoorUnlock", false}, {"isFrontDoorBroken", false}, {"isDogOut", false},
        {"isDogDown", false},       {"isKichenUnlock", false},  {"isSilverUnlock", false},
        {"isLighter1", false},      {"isKey0", false},          {"isKey6", false},
        {"isKey7", false},          {"isUnlock0", false},       {"isUnlock6", false},
        {"isUnlock7", false},       {"isSilverKey", false},     {"isKichenBroken", false},
        {"isKichenBright", false},  {"isWine", false},          {"isPlate", false},
        {"isPlaneOnTree", true},    {"isPlaneOnGround", false}, {"isHiddenShown", false},
        {"isCup", false},           {"isWater", false},         {"isAttacked", false},
        {"isWakeUp", false},        {"isDeadMan", false},       {"isBox", false},
        {"isDiary", false},         {"isMirrorDown", false},    {"isMirrorLightOn", true},
        {"isSlotShown", false},     {"isStoneManIn", false},    {"isStoneMan", false},
        {"keyArray", StatusValue::List(7)}, {"isMirrorOpen", false}, {"isFolder", false},
        {"isOldGuyShown", false},   {"isOldGuyOnBed", false},   {"isWaterUsed", false},
        {"isFolderUsed", false},    {"isWire", false},          {"isWireUsed", false},
        {"isReadyEnding", false},   {"isWaterRequest", false},  {"isFolderRequest", false},
        {"gameTime", 0},            {"gameStartTime", 0},       {"saveTime", 0},
    };
    for (auto& [name, value] : defaults) {
        // Presence is tested apart from the value, because an absent field also reads as false
        // through asBool and a missing default could otherwise go unnoticed.
        EXPECT_TRUE(s.hasField(name)) << name;
        EXPECT_EQ(s.field(name), value) << name;
    }
    // Every boolean progress field is false but the two that start true.
    for (auto& [name, value] : s.fields()) {
        // This sweep over the record itself catches boolean fields that the table above does not
        // list. A new field that starts true has to be added to this exception as well.
        if (value.isBool() && name != "isPlaneOnTree" && name != "isMirrorLightOn") {
            EXPECT_FALSE(value.asBool()) << name;
        }
    }
    // The table names keys 0, 6 and 7; this covers 1 to 5, and goes through the constant array
    // that the game code uses rather than through text.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(s.getBool(game::Flags::isKey[i]));
    // Fields written later are absent until then, and unset reads as false or empty.
    for (const char* later : {"currentSceneId", "currentSceneInId", "selectedKey", "isPart2", "pswdOnCard"}) {
        EXPECT_FALSE(s.hasField(later)) << later;
        EXPECT_FALSE(s.field(later).asBool());
        EXPECT_EQ(s.field(later).asText(), "");
    }
    // isGameStated and language are plain members and are read directly, not through the set of
    // fields.
    EXPECT_FALSE(s.isGameStated);
    EXPECT_EQ(s.language, "cn");
    EXPECT_EQ(s.info(), "");
    EXPECT_FALSE(s.isTouch());
}

// Draws 200 records. With evenly spread digits about 20 of them start with 0, and the chance of
// seeing none is 0.9 to the power 200, under one in a billion.
TEST(GameStatus, PaperPasswordIsSixDigitsFreshPerRecordAndKeepsLeadingZeros) {
    harness::GameServices services;
    eng::HeadlessDriver d(600, 400, 12345);
    std::set<std::string> seen;
    bool leadingZero = false;
    for (int i = 0; i < 200; ++i) {
        // The password belongs to the record, so a new record is needed for a new draw.
        GameStatus::reset();
        std::string p = GameStatus::getInstance().pswdOnPaper();
        // Catches a password made from a number without padding: 042817 would come out as 42817,
        // five characters long.
        ASSERT_EQ(p.size(), 6u);
        for (char c : p) ASSERT_TRUE(c >= '0' && c <= '9');
        leadingZero |= p[0] == '0';
        seen.insert(p);
    }
    // Not 200, because two draws may coincide by chance. Among a million codes a repeat within 200
    // draws is rare, so a limit of 190 fails only when records really share passwords.
    EXPECT_GT(seen.size(), 190u);
    EXPECT_TRUE(leadingZero);
}

TEST(GameStatus, ResetGivesAFreshRecordAndWritesKeepOrder) {
    harness::GameServices services;
    auto& s = GameStatus::getInstance();
    s.set(game::Flags::isHook, true);
    // selectedKey is absent from a fresh record, so this write appends it, while isHook above
    // already exists and keeps its place. That is why selectedKey is last below.
    s.set(game::Flags::selectedKey, 3);
    s.language = "en";
    s.isGameStated = true;
    EXPECT_EQ(s.fields().back().first, "selectedKey");
    EXPECT_EQ(s.getNumber(game::Flags::selectedKey), 3);
    GameStatus::reset();
    // The record is fetched again after the reset. Do not carry s across it: the test does not
    // establish that the old reference still leads to the current record.
    auto& fresh = GameStatus::getInstance();
    EXPECT_FALSE(fresh.getBool(game::Flags::isHook));
    EXPECT_FALSE(fresh.has(game::Flags::selectedKey));
    EXPECT_EQ(fresh.language, "cn");
    EXPECT_FALSE(fresh.isGameStated);
    EXPECT_EQ(fresh.fields().front().first, "isExtraMode");
}

TEST(GameStatus, KeyArraySlotsStartEmptyAndEmptiedSlotsReadEmpty) {
    harness::GameServices services;
    auto& s = GameStatus::getInstance();
    // auto makes a copy of the list, so changing a slot here does nothing to the record until the
    // whole list is written back with set.
    auto slots = s.get(game::Flags::keyArray).asList();
    ASSERT_EQ(slots.size(), 7u);
    for (auto& v : slots) EXPECT_TRUE(v.isUnset());
    slots[2] = 5;
    s.set(game::Flags::keyArray, slots);
    EXPECT_EQ(s.get(game::Flags::keyArray).asList()[2].asNumber(), 5);
    // A slot is emptied with an unset value, not with 0, and the list keeps its length so the
    // other slots keep their positions.
    slots[2] = StatusValue();
    s.set(game::Flags::keyArray, slots);
    EXPECT_TRUE(s.get(game::Flags::keyArray).asList()[2].isUnset());
}

}  // namespace

namespace {

// A slot value from the record is range-checked before it becomes an int: whatever number a
// damaged record holds, it reads as a key's value or as none.
TEST(Keyholes, SlotValuesOutOfRangeReadAsNone) {
    // The range is tested on the number before the fraction is cut: 7.5 passes and becomes 7,
    // while 8 gives 0, which means none. Converting 1e300 or NaN to int is undefined in C++, hence
    // those rows. Text is read as a number first, so "3" gives 3 and "33" gives 0.
    const std::vector<std::pair<game::StatusValue, int>> cases = {
        {3, 3},       {7, 7},       {7.5, 7},     {1, 1},        {0.5, 0},      {0, 0},
        {8, 0},       {-1, 0},      {1e300, 0},   {-1e300, 0},   {std::nan(""), 0},
        {"3", 3},     {"8", 0},     {"", 0},      {"33", 0},     {game::StatusValue(), 0},
    };
    for (auto& [value, slot] : cases)
        EXPECT_EQ(game::keyholes::valueOf(value), slot) << game::SaveAndLoadManager::valueText(value);
}

}  // namespace
