// Continue on any save, then play on: the game boots on a store holding the fuzzed save string,
// goes from the title through "Continue Game", and takes a few dozen of the actions a player
// could take on the screen at rest (the bytes after the save's last line break choose which).
// Whatever the save held, nothing crashes and no undefined behaviour happens on the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "tools/explorer/Explore.h"
#include "FontconfigLeaks.h"

namespace {
constexpr int kActions = 40;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setTraceSink([](std::string_view) {});
        eng::Services s;
        s.files = std::make_shared<eng::FolderFiles>(DH_CONTENT_DIR);
        eng::installServices(s);
        eng::ClipLibrary::shared().buildEverything();
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.rfind('\n');
    const std::string save = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string choices = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    explore::Session session(1);
    if (!session.continueFrom(save)) return 0;
    for (int i = 0; i < kActions; ++i) {
        auto actions = session.actions(!session.barClosed());
        if (actions.empty()) break;
        unsigned char pick = i < int(choices.size()) ? choices[size_t(i)] : (unsigned char)(i * 37);
        session.act(actions[pick % actions.size()]);
    }
    return 0;
}
