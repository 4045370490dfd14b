// Scripts of steps: whatever a script holds, the runner either plays it or refuses it with a
// reason, within its bounds of lines and frames, on a small stage with a clip and a button.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/services/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setTraceSink([](std::string_view) {}), true);
    (void)quiet;
    eng::HeadlessDriver driver;
    auto bg = std::make_shared<eng::Sprite>();
    bg->setName("bg");
    auto hook = std::make_shared<eng::Sprite>();
    hook->setName("hook");
    hook->graphics().fillRect(0, 0, 40, 40, 0xff0000, 1);
    hook->setPosition(100, 100);
    bg->addChild(hook);
    driver.stage().addChild(bg);

    eng::ScriptRunner runner(driver);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    bool ok = runner.run(in, out);
    // A refusal always says why.
    if (!ok && out.str().find("error:") == std::string::npos) __builtin_trap();
    if (driver.stage().framesRun() > uint64_t(eng::ScriptRunner::kMaxScriptFrames) + 10) __builtin_trap();
    driver.stage().removeChildren();
    return 0;
}
