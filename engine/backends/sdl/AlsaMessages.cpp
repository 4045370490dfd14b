#include "engine/backends/sdl/AlsaMessages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "engine/services/Trace.h"

namespace eng {

namespace {
// ALSA's error handler, as its header declares it; the library is looked up at run time, so
// the game neither links it nor needs its headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void toTrace(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    trace("alsa", file ? file : "?", ":", line, " (", function ? function : "?", ") ", text);
}
}  // namespace

void traceAlsaMessages() {
    // The same library SDL opens later: a second dlopen hands out the one already loaded.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&toTrace);
}

}  // namespace eng
