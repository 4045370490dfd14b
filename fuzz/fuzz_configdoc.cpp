// The configuration document from the server: whatever bytes arrive, reading them never
// crashes, answers the same every time, and an address it would call is an http or https
// address within the length limit; the information texts keep to theirs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/Http.h"
#include "engine/services/Trace.h"
#include "game/managers/ServerManager.h"

using game::ServerManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setTraceSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* action : {ServerManager::TRACKING, ServerManager::TRACKING_OS}) {
        auto r = ServerManager::readDocument(body, action);
        if (!r.address.empty()) {
            if (r.address.size() > ServerManager::kMaxAddressBytes || !eng::isHttpUrl(r.address)) __builtin_trap();
            if (!r.why.empty()) __builtin_trap();
        } else if (r.why.empty()) {
            __builtin_trap();  // nothing called says why
        }
        if (r.info)
            for (auto& [lang, text] : *r.info)
                if (text.size() > ServerManager::kMaxInfoBytes) __builtin_trap();
        auto again = ServerManager::readDocument(body, action);
        if (again.address != r.address || again.info != r.info) __builtin_trap();
    }
    return 0;
}
