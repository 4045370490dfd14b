#include "game/movies/house/StoryCutscenes.h"

#include "game/managers/GameStatus.h"

namespace game {

const std::vector<CutsceneRow>& storyCutscenes() {
    using F = Flags;
    using R = Rooms;
    using S = Scenes;
    constexpr auto Fades = Movie::Music::FadesOut;
    constexpr auto Keeps = Movie::Music::Unchanged;
    static const std::vector<CutsceneRow> rows = {
        // The hook pulls the paper plane out of the tree.
        {S::HookMovie, Keeps, {{F::isPlaneOnTree, false}, {F::isPlaneOnGround, true}}, R::House12, "2"},
        // The keypad takes the code and the house door unlocks.
        {S::HouseUnlockMovie, Keeps, {{F::isHouseDoorUnlock, true}}, R::House01, "1"},
        // The dog eats what it was given and stays awake.
        {S::EatMovie, Keeps, {}, R::House13, "3"},
        // The dog eats the steak soaked in wine and falls asleep.
        {S::DogDrunkMovie, Keeps, {{F::isDogDown, true}}, R::House13, "3"},
        // Door 2 breaks shut behind the player in the kitchen.
        {S::KichenBrokenMovie, Fades, {{F::isKichenBroken, true}}, R::House17, "3"},
        // Door 1 opens on the hidden room.
        {S::HiddenMovie, Fades, {{F::isHiddenShown, true}}, R::House14, "1"},
        // Someone strikes the player down at door 4; the awakening follows at once.
        {S::BeAttackMovie, Fades, {{F::isAttacked, true}}, S::WakeUpMovie, ""},
        // The dead man in House20.
        {S::DeadManMovie, Fades, {{F::isDeadMan, true}}, R::House20, "1"},
        // The cup fills at the tap; the close-up entered with "water" hands over the cup of water.
        {S::GetWaterMovie, Keeps, {}, R::House19_0, "1", "water"},
        // The mirror lowers and shows the pad behind it.
        {S::ShowPadMovie, Fades, {{F::isMirrorDown, true}}, R::House32_0, "1"},
        // The pad takes its code and the slot opens. Its clip reports the end of its intro twice.
        {S::ShowSlotMovie, Fades, {{F::isSlotShown, true}}, R::House32_2, "1"},
        // The seven keys turn and the mirror opens.
        {S::OpenMirrorMovie, Fades, {{F::isMirrorOpen, true}}, R::House32, "1"},
        // The old man is found lying in House31.
        {S::OldGuyMovie, Fades, {{F::isOldGuyShown, true}}, R::House31, "1"},
    };
    return rows;
}

StoryCutscene::StoryCutscene(const CutsceneRow& row) : Movie({}, row.music), row_(row) {
    std::string name(row.id.name);
    initScene(name, clip(("Asset" + name).c_str()));
    if (!row.skippable) noSkip();
}

void StoryCutscene::next() {
    Movie::next();
    for (auto& [field, value] : row_.sets) status().set(field, value);
    switchTo(row_.to, row_.in, row_.roomId);
}

}  // namespace game
