// The test programs' content: the folder DH_CONTENT_DIR names (ctest sets it), else the one
// they were built beside, installed as the files service before any test runs, with the game's
// rules for its clips registered for the content check as content-check registers them. A test
// that wants other content installs its own or hands a library its own files.
#include "engine/backends/desktop/FolderFiles.h"
#include "engine/services/Services.h"
#include "game/content/HouseContentRules.h"

namespace {

const bool installed = [] {
    eng::Services s = eng::services();
    s.files = std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
    eng::installServices(s);
    game::installHouseContentRules();
    return true;
}();

}  // namespace
