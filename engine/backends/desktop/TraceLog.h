#pragma once
// The trace of a desktop run kept in a log file instead of the terminal: each line is written
// and flushed as it comes, so that the log holds everything up to a crash. The log grows over
// runs, each begun with a line of its own; once it is over a megabyte it is moved aside to
// "<name>.old" at the next start.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace eng {

class TraceLog {
public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Opens "doctors-house.log" in the folder, making the folder when it is missing. False when
    // it cannot be written: the lines are then dropped.
    bool open(const std::filesystem::path& folder);
    void write(std::string_view line);
    const std::filesystem::path& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

// Where the log goes for the default data folder: "$XDG_STATE_HOME/doctors-house", else
// "~/.local/state/doctors-house".
std::filesystem::path defaultStateDirectory();

}  // namespace eng
