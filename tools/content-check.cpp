// content-check: validates the authored clips of a content folder against the contracts the
// game relies on (the folder's contracts.xml, or the file given with --contracts).
//
//   content-check [content-folder] [--contracts file] [--quiet]
//
// Prints every violation ("clip: rule") and a summary line; exits 0 when all pass, 1 when
// something is wrong, 2 on a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/content/ContentCheck.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/content/HouseContentRules.h"

int main(int argc, char** argv) {
    std::string folder, contracts;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--contracts" && i + 1 < argc) contracts = argv[++i];
        else if (a == "--quiet") quiet = true;
        else if (a == "--help" || a == "-h") {
            std::printf("usage: content-check [content-folder] [--contracts file] [--quiet]\n");
            return 0;
        } else if (!a.empty() && a[0] != '-' && folder.empty()) folder = a;
        else {
            std::fprintf(stderr, "content-check: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (folder.empty()) folder = eng::desktopContentRoot(DH_CONTENT_DIR);
    eng::Services services = eng::services();
    services.files = std::make_shared<eng::FolderFiles>(folder);
    eng::installServices(services);
    game::installHouseContentRules();
    // Loading problems come back as violations; the trace would only repeat them.
    eng::setTraceSink([](std::string_view) {});
    eng::CheckReport r = eng::checkContentFolder(folder, contracts);
    eng::setTraceSink(nullptr);
    if (!quiet)
        for (auto& v : r.violations) std::printf("content-check: %s: %s\n", v.clip.c_str(), v.rule.c_str());
    std::printf("content-check: %s\n", r.summary().c_str());
    return r.ok() ? 0 : 1;
}
