#pragma once
// The mirror's seven keyholes and the stone man's slot, as the mirror room and its close-ups
// read them from the progress record.
//
// Each coloured key stands for a slot value from 1 to 7; keyhole i is right when it holds
// digit i+1 of the keyhole order, which the coloured beams of the stone man's eyes tell.
#include <array>
#include <string>
#include <string_view>

#include "game/managers/GameStatus.h"

namespace game::keyholes {

constexpr int kCount = 7;
constexpr std::string_view kOrder = "4726153";

// The key items by slot value (index 0 is slot value 1): key4 and key5 swap places.
constexpr std::array<std::string_view, kCount> kKeyOfValue = {"key0", "key1", "key2", "key3", "key5", "key4", "key6"};

// A slot value read from the record: a number, or its decimal text after a saved game was read
// back; anything else (unset, the empty text, out of range) is no value, 0.
inline int valueOf(const StatusValue& v) {
    int n = 0;
    // Range first: a number far out of int's range (a damaged save) converts to nothing.
    if (v.isNumber() && v.asNumber() >= 1 && v.asNumber() < kCount + 1) n = int(v.asNumber());
    else if (v.isText() && v.asText().size() == 1 && v.asText()[0] >= '1' && v.asText()[0] <= '9')
        n = v.asText()[0] - '0';
    return n >= 1 && n <= kCount ? n : 0;
}

inline std::string keyOfValue(int value) {
    return value >= 1 && value <= kCount ? std::string(kKeyOfValue[value - 1]) : std::string();
}

inline int valueOfKey(std::string_view itemKey) {
    for (int v = 1; v <= kCount; ++v)
        if (kKeyOfValue[v - 1] == itemKey) return v;
    return 0;
}

// The value in keyhole i, 0 while it is empty.
inline int slot(const GameStatus& s, int i) {
    const auto& list = s.get(Flags::keyArray).asList();
    return i >= 0 && i < int(list.size()) ? valueOf(list[i]) : 0;
}

inline void setSlot(GameStatus& s, int i, int value) {
    auto list = s.get(Flags::keyArray).asList();
    if (list.size() < size_t(kCount)) list.resize(kCount);
    list[i] = value ? StatusValue(value) : StatusValue();
    s.set(Flags::keyArray, std::move(list));
}

// The filled keyholes in order, one digit each; only a full row can equal the order.
inline std::string row(const GameStatus& s) {
    std::string r;
    for (int i = 0; i < kCount; ++i)
        if (int v = slot(s, i)) r += char('0' + v);
    return r;
}

// The slot behind the mirror: 1 lit and empty, 2 dark and empty, 3 lit with the stone man in
// it, 4 dark with his eyes shining.
inline int slotFrame(const GameStatus& s) {
    bool lit = s.getBool(Flags::isMirrorLightOn);
    return s.getBool(Flags::isStoneManIn) ? (lit ? 3 : 4) : (lit ? 1 : 2);
}

}  // namespace game::keyholes
