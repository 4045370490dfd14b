#pragma once
// Helpers shared by the audio tests: where the content is, and catching trace lines.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/services/Trace.h"

namespace audiotest {

inline std::string contentDir() {
    if (const char* env = std::getenv("DH_CONTENT_DIR"); env && *env) return env;
    return DH_CONTENT_DIR;
}

// Collects the trace lines written while it lives.
class TraceCapture {
public:
    TraceCapture() {
        previous_ = eng::setTraceSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~TraceCapture() { eng::setTraceSink(std::move(previous_)); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines;

private:
    eng::TraceSink previous_;
};

// A content directory of its own (sound/ inside), removed afterwards.
class TempContent {
public:
    TempContent() {
        dir_ = std::filesystem::temp_directory_path() /
               ("dh-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_ / "sound");
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    std::string dir() const { return dir_.string(); }
    std::filesystem::path sound(const std::string& name) const { return dir_ / "sound" / (name + ".ogg"); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
};

}  // namespace audiotest
