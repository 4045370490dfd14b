// Scripts of steps against the whole game: the engine's steps and the game's own (the scene,
// the record's fields, rooms entered directly, the inventory, drags), from the loader on. A
// script either plays or fails with a reason, within the runner's bounds; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/GameSteps.h"
#include "engine/backends/desktop/FolderFiles.h"
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "tools/explorer/Explore.h"
#include "FontconfigLeaks.h"

namespace {

// The content folder, and no other: "content DIR" in a script opens nothing elsewhere.
class ContentOnly : public eng::FolderFiles {
public:
    using FolderFiles::FolderFiles;
    std::shared_ptr<const eng::Files> openFolder(const std::string&) const override {
        return std::make_shared<eng::MemoryFiles>();
    }
};

// A few game minutes per input, so that each one ends well within the fuzzer's time limit.
constexpr int64_t kFrames = 24 * 60 * 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setTraceSink([](std::string_view) {});
        eng::Services s;
        s.files = std::make_shared<ContentOnly>(DH_CONTENT_DIR);
        eng::installServices(s);
        eng::ClipLibrary::shared().buildEverything();
        return true;
    }();
    (void)ready;
    explore::Session session(1);
    session.bootLoader();
    eng::ScriptRunner runner(session.driver(), kFrames);
    // Screenshots go to a folder that cannot be made: the step fails with its reason and writes
    // nothing.
    app::addGameSteps(runner, session.driver(), "/dev/null/screenshots");
    const uint64_t before = session.driver().stage().framesRun();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    bool ok = runner.run(in, out);
    if (!ok && out.str().find("error:") == std::string::npos) __builtin_trap();
    // Taps and key steps run a frame each outside the bound: one per line at most.
    if (session.driver().stage().framesRun() - before > uint64_t(kFrames) + uint64_t(eng::ScriptRunner::kMaxLines))
        __builtin_trap();
    return 0;
}
