/*
 * Reads and lists content under one root folder. Both read() and list() first put the caller's
 * path through isContentPath, then join it to the root and ask the system about the result. A
 * failure is never thrown by this code as an error of its own: it comes back as an answer built by
 * refuse(), with a status and a readable reason. The only state is the root string, which the
 * shown methods never change.
 */
#include "engine/backends/desktop/FolderFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Works for any answer type with status, path and why; the bytes or entries stay empty, so a
// refusal never carries partial data.
template <class Answer>
Answer refuse(FileStatus s, std::string_view path, const std::string& why) {
    Answer a;
    a.status = s;
    a.path = path;
    a.why = why;
    return a;
}

}  // namespace

FolderFiles::FolderFiles(std::string root) : root_(std::move(root)) {}

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

FileData FolderFiles::read(std::string_view path) const {
    if (!isContentPath(path)) return refuse<FileData>(FileStatus::BadPath, path, "not a path inside the content folder");
    fs::path full = fs::path(root_) / fs::path(std::string(path));
    // Opened without blocking and checked on the descriptor: a named pipe or a device put
    // where a file belongs (or linked from there) is refused, never read.
    int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means a parent in the path is a file, as in "a.txt/b", so nothing can exist
        // there and it counts as missing.
        if (err == ENOENT || err == ENOTDIR) return refuse<FileData>(FileStatus::NotFound, path, "not found");
        return refuse<FileData>(FileStatus::Unreadable, path, "cannot be read (" + errnoText(err) + ")");
    }
    // Closes the descriptor on every return below, refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse<FileData>(FileStatus::Unreadable, path, "cannot be read (" + errnoText(errno) + ")");
    if (!S_ISREG(st.st_mode))
        return refuse<FileData>(FileStatus::Unreadable, path, std::string("cannot be read (it is ") + kindOf(st.st_mode) + ")");
    auto tooLarge = [&](uint64_t bytes) {
        return refuse<FileData>(FileStatus::Unreadable, path,
                                "cannot be read (it is " + std::to_string(bytes) + " bytes, more than the " +
                                    std::to_string(kMaxFileBytes) + " a content file may have)");
    };
    // Checked before the reserve, so an oversized file costs no memory: 4194304 bytes pass,
    // 4194305 are refused.
    if (uint64_t(st.st_size) > kMaxFileBytes) return tooLarge(uint64_t(st.st_size));
    FileData d;
    d.bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal arriving before any data was read is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse<FileData>(FileStatus::Unreadable, path, "cannot be read (" + errnoText(errno) + ")");
        if (n == 0) break;
        d.bytes.append(buffer, size_t(n));
        // A file that grows while it is read is held to the same bound.
        if (d.bytes.size() > kMaxFileBytes) return tooLarge(d.bytes.size());
    }
    d.status = FileStatus::Ok;
    d.path = path;
    return d;
}

FolderListing FolderFiles::list(std::string_view folder) const {
    if (!isContentPath(folder, true))
        return refuse<FolderListing>(FileStatus::BadPath, folder, "not a path inside the content folder");
    fs::path full = folder.empty() ? fs::path(root_) : fs::path(root_) / fs::path(std::string(folder));
    std::error_code ec;
    fs::file_status st = fs::status(full, ec);
    if (!fs::exists(st)) return refuse<FolderListing>(FileStatus::NotFound, folder, "no such folder");
    if (!fs::is_directory(st)) return refuse<FolderListing>(FileStatus::Unreadable, folder, "is a file, not a folder");
    FolderListing l;
    l.path = folder;
    // A failed step sets ec and ends the loop; the check after it then drops the entries gathered
    // so far.
    for (fs::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one entry that cannot be examined is listed as a non-folder
        // instead of failing the whole listing.
        std::error_code e2;
        l.entries.push_back({it->path().filename().string(), it->is_directory(e2)});
    }
    if (ec) return refuse<FolderListing>(FileStatus::Unreadable, folder, "cannot be listed (" + ec.message() + ")");
    // Directory iteration has no specified order; sorting makes the listing repeatable.
    std::sort(l.entries.begin(), l.entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    l.status = FileStatus::Ok;
    return l;
}

std::shared_ptr<const Files> FolderFiles::openFolder(const std::string& folder) const {
    // The folder becomes the new root as given, not joined to root_.
    return std::make_shared<FolderFiles>(folder);
}

std::string desktopContentRoot(const std::string& builtIn) {
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv("DH_CONTENT_DIR"); env && *env) return env;
    return builtIn;
}

}  // namespace eng
