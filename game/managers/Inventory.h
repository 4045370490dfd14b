#pragma once
// What the player holds: the items in hand, newest first, and the items set aside while the
// hero has lost his belongings. The save reads and restores these two lists and the item bar
// shows them; nothing here reaches back into a scene, the bar or a text.
#include <string>
#include <vector>

#include "game/utils/Singleton.h"

namespace game {

class Inventory : public Singleton<Inventory> {
public:
    // Index 0 is the item added last.
    std::vector<std::string> itemList;
    std::vector<std::string> savedItemList;

    // Puts the key at the front; false, and no change, when it is held already.
    bool addItem(const std::string& key);
    // Takes away the first occurrence; a key not held changes nothing.
    void removeItem(const std::string& key);
    bool hasItem(const std::string& key) const;

    // Everything in hand is set aside, and the hand is empty.
    void saveItem();
    // The set-aside items come back behind those picked up since, in their old order.
    void loadItem();
    void clear();

private:
    Inventory() = default;
    friend class Singleton<Inventory>;
    friend struct std::default_delete<Inventory>;
};

}  // namespace game
