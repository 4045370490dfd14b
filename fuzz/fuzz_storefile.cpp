// Store files on disk: a damaged file decodes to nothing or to data that encodes back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/backends/desktop/FileStoreService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    eng::MapStore::Map map;
    std::string why;
    if (eng::FileStoreService::decode(in, &map, &why)) {
        eng::MapStore::Map again;
        if (!eng::FileStoreService::decode(eng::FileStoreService::encode(map), &again, &why) || again != map)
            __builtin_trap();
    }
    return 0;
}
