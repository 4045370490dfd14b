#pragma once
// Debug trace: one line per call on standard error, never on screen.
// Tests may capture the lines with a sink.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

using TraceSink = std::function<void(std::string_view line)>;

// Replaces the sink (nullptr restores standard error); returns the previous one.
TraceSink setTraceSink(TraceSink sink);

// Writes one line: "[area] message".
void traceLine(std::string_view area, std::string_view message);

// trace("store", "could not read ", path) — the pieces are streamed together.
template <typename... Parts>
void trace(std::string_view area, const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    traceLine(area, out.str());
}

}  // namespace eng
