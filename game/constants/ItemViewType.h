#pragma once
// The modes of the item overlay; each value is its own name.

namespace game {

class ItemViewType {
public:
    // The strip of all items, and an item zoomed from it.
    static constexpr const char* LIST_ITEMS = "LIST_ITEMS";
    // The presentation of a new item, and that item zoomed from it.
    static constexpr const char* NEW_ITEM = "NEW_ITEM";
    // Choosing the partner of a combination.
    static constexpr const char* READY_COMBINE = "READY_COMBINE";
    // Choosing the item to burn.
    static constexpr const char* READY_BURN = "READY_BURN";
    // The drop question is open for the zoomed item.
    static constexpr const char* READY_ABANDON = "READY_ABANDON";
};

}  // namespace game
