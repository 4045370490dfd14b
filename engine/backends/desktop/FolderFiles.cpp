/*
 * Answers reads and listings straight from a directory tree on disk, with nothing cached between
 * calls. read() and list() check the path, join it to the root and query its status before
 * touching the contents; a failed step returns an answer holding a status and a reason. The root
 * is fixed at construction, so calls share no changing state.
 */
#include "engine/backends/desktop/FolderFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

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

FileData FolderFiles::read(std::string_view path) const {
    if (!isContentPath(path)) return refuse<FileData>(FileStatus::BadPath, path, "not a path inside the content folder");
    // The check must come first: joining an absolute path drops the root, so "/data" / "/etc/x"
    // gives "/etc/x".
    fs::path full = fs::path(root_) / fs::path(std::string(path));
    std::error_code ec;
    fs::file_status st = fs::status(full, ec);
    if (!fs::exists(st)) return refuse<FileData>(FileStatus::NotFound, path, "not found");
    // Tested before opening, since on Linux a folder can open as a stream and fail only when read.
    if (fs::is_directory(st)) return refuse<FileData>(FileStatus::Unreadable, path, "cannot be read (it is a folder)");
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        int err = errno;
        return refuse<FileData>(FileStatus::Unreadable, path,
                                "cannot be read (" + std::error_code(err, std::generic_category()).message() + ")");
    }
    std::ostringstream ss;
    // An empty file sets failbit on ss, not badbit on in, so it still answers Ok with no bytes.
    ss << in.rdbuf();
    if (in.bad()) return refuse<FileData>(FileStatus::Unreadable, path, "cannot be read (an I/O error)");
    FileData d;
    d.status = FileStatus::Ok;
    d.path = path;
    d.bytes = std::move(ss).str();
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
    // increment(ec) reports an error instead of throwing and ends the loop; the check below then
    // discards the partial list.
    for (fs::directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one entry whose type cannot be read doesn't end the listing.
        std::error_code e2;
        l.entries.push_back({it->path().filename().string(), it->is_directory(e2)});
    }
    if (ec) return refuse<FolderListing>(FileStatus::Unreadable, folder, "cannot be listed (" + ec.message() + ")");
    // Directory order is unspecified; this compares bytes, so "B" precedes "a".
    std::sort(l.entries.begin(), l.entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    l.status = FileStatus::Ok;
    return l;
}

std::shared_ptr<const Files> FolderFiles::openFolder(const std::string& folder) const {
    return std::make_shared<FolderFiles>(folder);
}

std::string desktopContentRoot(const std::string& builtIn) {
    if (const char* env = std::getenv("DH_CONTENT_DIR"); env && *env) return env;
    return builtIn;
}

}  // namespace eng
