/*
 * Uses the presence of a stored key, not its value, as the record of an earlier run.
 */
#include "game/managers/InstallMarker.h"

#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace game {

namespace {
constexpr const char* kStore = "INSTALL";
constexpr const char* kKey = "INSTALL";
}  // namespace

bool checkInstallMarker() {
    auto store = eng::services().stores->open(kStore);
    if (store->has(kKey)) return true;
    store->set(kKey, "INSTALL");
    // A failed write does not change the answer.
    if (!store->flush()) eng::trace("install", "could not write the install marker");
    return false;
}

}  // namespace game
