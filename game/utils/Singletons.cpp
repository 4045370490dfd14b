// The one list of which singleton is reset when.
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"
#include "game/managers/VoiceManager.h"
#include "game/event/EventBroadcaster.h"
#include "game/mobile/LumoAne.h"
#include "game/mobile/MobileEventManager.h"
#include "game/mobile/android/NE.h"
#include "game/utils/Singleton.h"
#include "game/utils/SoundManager.h"

namespace game {

namespace {
struct Entry {
    void (*reset)();
    bool perGame;  // reset at every start-up of the game, not only from nothing
};
// In the order they are dropped: the scenes before the record they write into.
const Entry kSingletons[] = {
    {&SceneManager::reset, true},
    {&MobileEventManager::reset, true},
    {&TextContentManager::reset, false},
    {&SoundManager::reset, false},
    {&VoiceManager::reset, true},
    {&ItemUseManager::reset, false},  // keeps no state
    {&ItemManager::reset, true},
    {&Inventory::reset, true},
    {&GameStatus::reset, true},
    // The platform wrapper lives for the process.
    {&LumoAne::reset, false},
    {&NE::reset, false},
    {&EventBroadcaster::reset, false},
};
}  // namespace

void resetGameSingletons() {
    for (auto& e : kSingletons)
        if (e.perGame) e.reset();
}

void resetAllSingletons() {
    for (auto& e : kSingletons) e.reset();
}

}  // namespace game
