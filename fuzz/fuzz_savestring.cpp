// Save strings: whatever the save store holds, reading it never crashes, a value read once
// reads the same when written again, and "Continue Game" either answers a scene that is built
// and can be entered or leaves the record and the item lists as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Scene.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/utils/Singleton.h"

using game::SaveAndLoadManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setTraceSink([](std::string_view) {});
        eng::ClipLibrary::shared();
        return true;
    }();
    (void)ready;
    const std::string save(reinterpret_cast<const char*>(data), size);

    if (auto read = SaveAndLoadManager::extractGameData(save)) {
        for (auto& [name, value] : read->fields)
            if (SaveAndLoadManager::typedValue(SaveAndLoadManager::valueText(value)) != value) __builtin_trap();
        SaveAndLoadManager::whyNotContinuable(*read);
    }

    eng::HeadlessDriver driver;
    eng::Services s;
    auto stores = std::make_shared<eng::MemoryStoreService>();
    s.stores = stores;
    auto previous = eng::installServices(s);
    game::resetAllSingletons();
    auto store = stores->open(SaveAndLoadManager::SO_NAME);
    store->set(SaveAndLoadManager::SAVE_KEY, save);
    auto& status = game::GameStatus::getInstance();
    status.language = "en";
    const auto fieldsBefore = status.fields();
    auto next = SaveAndLoadManager::loadGame();
    auto& after = game::GameStatus::getInstance();
    if (after.language != "en") __builtin_trap();
    if (next) {
        if (!next->scene || !next->scene->mainMovie() || !next->scene->mainMovie()->hasLabel("INTRO" + next->inId))
            __builtin_trap();
    } else if (after.fields() != fieldsBefore || !game::Inventory::getInstance().itemList.empty()) {
        __builtin_trap();
    }
    game::resetAllSingletons();
    eng::installServices(previous);
    return 0;
}
