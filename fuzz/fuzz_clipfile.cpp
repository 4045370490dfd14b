// Clip files: whatever a clip file holds, loading it and creating its clips never crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setTraceSink([](std::string_view) {}), true);
    (void)quiet;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    auto play = [](const eng::ClipLibrary& lib, const std::string& name) {
        auto o = lib.create(name);
        if (auto c = std::dynamic_pointer_cast<eng::MovieClip>(o)) {
            for (int f = 1; f <= std::min(c->totalFrames(), 64); ++f) c->gotoAndStop(f);
        }
    };
    eng::ClipLibrary lib;
    lib.loadText(in, "clips/Fuzz.xml", "/nonexistent");
    for (auto& name : lib.names()) play(lib, name);
    // The same file built on first use, in the other order (symbols built through their users).
    eng::ClipLibrary lazy(eng::BuildMode::Lazy);
    lazy.loadText(in, "clips/Fuzz.xml", "/nonexistent");
    auto names = lazy.names();
    for (auto it = names.rbegin(); it != names.rend(); ++it) play(lazy, *it);
    return 0;
}
