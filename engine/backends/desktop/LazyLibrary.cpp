/*
 * Tries the names with dlopen on the first open() call and keeps the outcome, failure included:
 * later calls neither retry nor trace.
 */
#include "engine/backends/desktop/LazyLibrary.h"

#include <dlfcn.h>

#include "engine/services/Trace.h"

namespace eng {

bool LazyLibrary::open(const char* traceArea) {
    std::call_once(once_, [&] {
        std::string errors;
        for (const char* n : names_) {
            handle_ = dlopen(n, RTLD_NOW | RTLD_LOCAL);
            if (handle_) return;
            // Taken after each failure, since the next dlopen replaces the text.
            if (const char* e = dlerror()) errors += std::string(errors.empty() ? "" : "; ") + e;
        }
        trace(traceArea, "cannot load ", names_.empty() ? "?" : names_.front(), ": ", errors);
    });
    return handle_ != nullptr;
}

void* LazyLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace eng
