/*
 * Appends trace lines to a log file, moving a large one aside before opening it; until open() has
 * succeeded, write() drops what it is given.
 */
#include "engine/backends/desktop/TraceLog.h"

#include "engine/backends/desktop/FileStoreService.h"

#include <unistd.h>

#include <ctime>
#include <system_error>

namespace eng {

namespace {
constexpr std::uintmax_t kMoveAsideBytes = 1 << 20;
}  // namespace

TraceLog::~TraceLog() {
    if (file_) std::fclose(file_);
}

bool TraceLog::open(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path_ = folder / "doctors-house.log";
    // For a missing file, file_size answers the largest uintmax_t and sets ec, so the size test
    // alone would pass; !ec, read after it, keeps the rename to a file that was measured.
    if (std::filesystem::file_size(path_, ec) > kMoveAsideBytes && !ec)
        std::filesystem::rename(path_, folder / "doctors-house.log.old", ec);
    file_ = std::fopen(path_.c_str(), "ae");
    if (!file_) return false;
    std::time_t now = std::time(nullptr);
    char when[32] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(file_, "== doctors-house started %s, process %d\n", when, int(::getpid()));
    std::fflush(file_);
    return true;
}

void TraceLog::write(std::string_view line) {
    if (!file_) return;
    std::fprintf(file_, "%.*s\n", int(line.size()), line.data());
    std::fflush(file_);
}

std::filesystem::path defaultStateDirectory() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

}  // namespace eng
