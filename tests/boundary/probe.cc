// A source of the game as the platform boundary sees it: with no case named it compiles; each
// case does one thing the game and the engine's core may not do, which must stop the compile.
// (Built by the tests' CMake file, not as a test suite: its extension keeps it out of them.)
#include <string>

#if defined(INCLUDES_SDL)
#include <SDL2/SDL.h>
#elif defined(INCLUDES_CAIRO)
#include <cairo/cairo.h>
#elif defined(INCLUDES_CURL)
#include <curl/curl.h>
#endif

int probe() {
#if defined(CALLS_FOPEN)
    return std::fopen("saves", "r") != nullptr;
#elif defined(CALLS_GETENV)
    return std::getenv("HOME") != nullptr;
#elif defined(CALLS_TIME)
    return int(std::time(nullptr));
#elif defined(CALLS_EXIT)
    std::exit(3);
#else
    return int(std::string("house").size());
#endif
}
