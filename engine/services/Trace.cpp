/*
 * Formats an area and a message as one bracketed line and gives it to the installed sink, or
 * prints it to standard error while that shared function-local static holds none.
 */
#include "engine/services/Trace.h"

#include <cstdio>

namespace eng {

namespace {
TraceSink& sink() {
    static TraceSink s;
    return s;
}
}  // namespace

TraceSink setTraceSink(TraceSink next) {
    TraceSink prev = std::move(sink());
    sink() = std::move(next);
    return prev;
}

void traceLine(std::string_view area, std::string_view message) {
    if (sink()) {
        std::string line;
        line.reserve(area.size() + message.size() + 3);
        line.append("[").append(area).append("] ").append(message);
        sink()(line);
        return;
    }
    // The views need not end in a zero byte, so each is printed with an explicit length.
    std::fprintf(stderr, "[%.*s] %.*s\n", int(area.size()), area.data(), int(message.size()), message.data());
}

}  // namespace eng
