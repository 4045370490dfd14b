/*
 * Moves item keys between the hand and the set-aside list; addItem alone checks for duplicates, by
 * a linear search.
 */
#include "game/managers/Inventory.h"

#include <algorithm>

namespace game {

bool Inventory::addItem(const std::string& key) {
    if (hasItem(key)) return false;
    itemList.insert(itemList.begin(), key);
    return true;
}

void Inventory::removeItem(const std::string& key) {
    auto it = std::find(itemList.begin(), itemList.end(), key);
    if (it != itemList.end()) itemList.erase(it);
}

bool Inventory::hasItem(const std::string& key) const {
    return std::find(itemList.begin(), itemList.end(), key) != itemList.end();
}

void Inventory::saveItem() {
    // Replaces the earlier set-aside list instead of adding to it.
    savedItemList = itemList;
    itemList.clear();
}

void Inventory::loadItem() {
    // No duplicate check here: {c} in hand and {b, a} set aside give {c, b, a}.
    itemList.insert(itemList.end(), savedItemList.begin(), savedItemList.end());
    savedItemList.clear();
}

void Inventory::clear() {
    itemList.clear();
    savedItemList.clear();
}

}  // namespace game
