// The test programs' content: the folder DH_CONTENT_DIR names (ctest sets it), else the one
// they were built beside, installed as the files service before any test runs. A test that
// wants other content installs its own or hands a library its own files.
#include "engine/backends/desktop/FolderFiles.h"
#include "engine/services/Services.h"

namespace {

const bool installed = [] {
    eng::Services s = eng::services();
    s.files = std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
    eng::installServices(s);
    return true;
}();

}  // namespace
