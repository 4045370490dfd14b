/*
 * Lays out the mirror room from the status flags on entry. The mirror goes from up to down to
 * open, and the light, the slot and the stone man decide which clues show in between. The folder
 * can be taken only once the mirror is open.
 */
#pragma once
// House32: The mirror room: mirror, light switch, pad, slot, keyholes and at last the folder.
// Its ways out are the rows of "House32" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"
#include "game/scenes/house/Keyholes.h"

namespace game {

class House32 final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;

protected:
    void initRoom() override {
        auto& s = status();
        bool down = is(Flags::isMirrorDown), open = is(Flags::isMirrorOpen), lit = is(Flags::isMirrorLightOn);
        bool slotShown = is(Flags::isSlotShown), manIn = is(Flags::isStoneManIn);
        display("shadow", !lit);
        standing("switchState", lit ? 1 : 2);
        initItem("mirup", [this] { playCutscene(Scenes::ShowPadMovie, "1"); }, !down);
        display("mirdown", down);
        // What is on view was chosen from the old switch state, so the room is entered again to
        // choose it anew.
        initItem("clickBtn", [this] {
            status().set(Flags::isMirrorLightOn, !is(Flags::isMirrorLightOn));
            reenter("1", "1");
        });
        display("pad", down && !slotShown);
        display("light2", down && !open && !lit && !slotShown);
        standing("slot", keyholes::slotFrame(s), !open && slotShown);
        display("colorlight", down && !open && !lit && manIn);
        for (int i = 0; i < keyholes::kCount; ++i) {
            int v = keyholes::slot(s, i);
            // v is both the frame and the test: 0, an empty keyhole, shows nothing.
            standing("key00" + std::to_string(i), v, !open && lit && v);
        }
        display("inside", open);
        pickUp("folder", Flags::isFolder, "folder", open && !is(Flags::isFolder));
    }
};

}  // namespace game
