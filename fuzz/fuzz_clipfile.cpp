// Clip files: whatever a clip file holds, loading it and creating its clips never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setTraceSink([](std::string_view) {}), true);
    (void)quiet;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    eng::ClipLibrary lib;
    lib.loadText(in, "clips/Fuzz.xml", "/nonexistent");
    for (auto& name : lib.names()) {
        auto o = lib.create(name);
        if (auto c = std::dynamic_pointer_cast<eng::MovieClip>(o)) {
            for (int f = 1; f <= std::min(c->totalFrames(), 64); ++f) c->gotoAndStop(f);
        }
    }
    return 0;
}
