#pragma once
// What the player holds, as far as the rooms ask today: a list of item keys, newest first.
// The item manager and its bar take this list over; until then a pick-up adds its key here
// and door 4 asks it whether "key4" is in hand.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/utils/Singleton.h"

namespace game {

class Inventory : public Singleton<Inventory> {
public:
    bool hasItem(std::string_view key) const { return std::find(items.begin(), items.end(), key) != items.end(); }
    // Adds the key at the front; answers false when it is already held.
    bool newItem(const std::string& key) {
        if (hasItem(key)) return false;
        items.insert(items.begin(), key);
        return true;
    }
    std::vector<std::string> items;
    // What the player has had to put aside (the attack takes everything until the box gives it back).
    std::vector<std::string> savedItems;
};

}  // namespace game
