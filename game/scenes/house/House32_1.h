#pragma once
// House32_1: The seven keyholes. A key chosen in the item bar enters this close-up with "use_key"
// and goes into the first empty keyhole tapped; a placed key is tapped to take it out again. The
// row read from keyhole 0 to 6 opens the mirror when it equals the keyhole order.
// Its ways out are the rows of "House32_1" in HouseExits.cpp.
#include "game/managers/Inventory.h"
#include "game/scenes/house/HouseRoom.h"
#include "game/scenes/house/Keyholes.h"
#include "game/utils/Effects.h"

namespace game {

class House32_1 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    void initRoom() override {
        auto& s = status();
        bool lit = is(Flags::isMirrorLightOn);
        standing("bg", lit ? 1 : 2);
        display("colorlight", !lit && is(Flags::isStoneManIn));
        for (int i = 0; i < keyholes::kCount; ++i) {
            int v = keyholes::slot(s, i);
            standing("key00" + std::to_string(i), v, lit && v, [this, i] { takeOut(i); });
            initItem("btn" + std::to_string(i), [this, i] { place(i); }, !v && roomId() == "use_key");
        }
    }
    void introEnded() override {
        if (!is(Flags::isMirrorLightOn)) say("keyholes_light");
        else if (roomId() == "use_key") say("use_key", false);
        else say("keyholes");
    }

private:
    void place(int i) {
        if (roomId() != "use_key" || keyholes::slot(status(), i)) return;
        int v = keyholes::valueOf(status().get(Flags::selectedKey));
        std::string key = keyholes::keyOfValue(v);
        // Only a key in hand goes in: one dropped meanwhile must not turn up in the lock.
        if (!hasItem(key)) {
            eng::trace("rooms", id(), ": the key to place (", v, ") is not in hand");
            return;
        }
        keyholes::setSlot(status(), i, v);
        playEffect("keyturn");
        Inventory::getInstance().removeItem(key);
        if (keyholes::row(status()) == keyholes::kOrder) playCutscene(Scenes::OpenMirrorMovie, "1");
        else reenter("2", "2");
    }
    void takeOut(int i) {
        roomId_.clear();  // the empty keyholes of this visit take no key any more
        int v = keyholes::slot(status(), i);
        if (!v) return;
        keyholes::setSlot(status(), i, 0);
        if (auto* key = getDisplayItem("key00" + std::to_string(i))) key->setVisible(false);
        newItem(keyholes::keyOfValue(v));
    }
};

}  // namespace game
