#pragma once
// What using an item does in the room on screen ("Use" and "Open" in the item bar), and what a
// confirmed burn does. A rule looks at the item, the room and a few progress flags; it changes
// flags and the inventory, then either says a line or has the item bar close and switch to a
// cutscene or to a new visit of the same room, which then shows its changed state. Anything
// without a matching rule is refused with a line, and the bar stays as it was. The rules keep
// no state of their own.
#include <string>
#include <vector>

#include "game/managers/SceneIds.h"

#include "game/utils/Singleton.h"

namespace game {

class ItemUseManager : public Singleton<ItemUseManager> {
public:
    void useItem(const std::string& key);
    void burnItem(const std::string& key);

    // The rules as facts: the item, the room it is used in (none: any room), the fields it
    // needs set and unset and the ones it sets, whether the item is used up, what it gives, and
    // where it leads (the scene, the outro of the room and the intro of the scene).
    struct RuleWay {
        SceneId room, to;
        std::string out, in;
        std::string key;
        std::vector<std::string_view> needs, needsNot, sets;
        bool usesUp = false;
        std::string gives;
    };
    static std::vector<RuleWay> ruleWays();

    // Plugs the rules into the item manager, so that the bar's actions reach them.
    static void install();

    // The number a keyhole holds for a key ("key0" … "key6" → 1 … 7, with key4 and key5
    // exchanged: key4 is 6 and key5 is 5); 0 for anything else.
    static int slotValue(const std::string& key);
    // The key a slot value stands for; empty for a value outside 1 … 7.
    static std::string keyForSlot(int value);

private:
    ItemUseManager() = default;
    friend class Singleton<ItemUseManager>;
    friend struct std::default_delete<ItemUseManager>;
    void useKey(const std::string& key);
};

}  // namespace game
