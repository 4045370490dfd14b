/*
 * Answers reads and listings of content paths from two maps in memory, one of bytes and one of
 * reasons for refusal, or refuses everything where no files are installed. Reads and listings of
 * the memory files check the path's form first, then look up the maps. Folders are not stored: one
 * exists only as the prefix of a stored path. Failures come back as a status with a text, never as
 * an exception thrown here.
 */
#include "engine/services/Files.h"

#include <algorithm>
#include <set>

namespace eng {

std::shared_ptr<const Files> Files::openFolder(const std::string& folder) const {
    return std::make_shared<NoFiles>("there are no folders to open here (" + folder + ")");
}

bool isContentPath(std::string_view path, bool allowEmpty) {
    if (path.empty()) return allowEmpty;
    // A backslash separates folders on Windows, and a NUL would end the path early in C file
    // calls, so neither may pass as part of a name.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty part comes from a leading, trailing or doubled slash: "/a", "a/" and "a//b" are
        // all refused here.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string joinContentPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (name.empty()) return std::string(folder);
    std::string out(folder);
    out += '/';
    out += name;
    return out;
}

namespace {

FileData refuse(FileStatus s, std::string_view path, std::string_view why) {
    FileData d;
    d.status = s;
    d.path = path;
    d.why = why;
    return d;
}

FolderListing refuseListing(FileStatus s, std::string_view path, std::string_view why) {
    FolderListing l;
    l.status = s;
    l.path = path;
    l.why = why;
    return l;
}

}  // namespace

MemoryFiles::MemoryFiles(std::map<std::string, std::string> files) {
    for (auto& [p, b] : files) put(p, std::move(b));
}

void MemoryFiles::put(std::string path, std::string bytes) {
    // Keeps a path in one map at most. The erase has to come first, because the next line moves
    // `path` away.
    unreadable_.erase(path);
    files_[std::move(path)] = std::move(bytes);
}

void MemoryFiles::putUnreadable(std::string path, std::string reason) {
    files_.erase(path);
    unreadable_[std::move(path)] = std::move(reason);
}

FileData MemoryFiles::read(std::string_view path) const {
    if (!isContentPath(path)) return refuse(FileStatus::BadPath, path, "not a path inside the content folder");
    if (auto it = unreadable_.find(path); it != unreadable_.end())
        return refuse(FileStatus::Unreadable, path, "cannot be read (" + it->second + ")");
    if (auto it = files_.find(path); it != files_.end()) {
        FileData d;
        d.status = FileStatus::Ok;
        d.path = path;
        d.bytes = it->second;
        return d;
    }
    // A prefix of a stored path is a folder.
    std::string prefix = std::string(path) + "/";
    // The first key not below "art/" is "art/x.svg" if the folder has files; "art.xml" sorts
    // before it, as '.' is below '/'. One comparison therefore settles it.
    auto under = files_.lower_bound(prefix);
    if (under != files_.end() && under->first.compare(0, prefix.size(), prefix) == 0)
        return refuse(FileStatus::Unreadable, path, "cannot be read (it is a folder)");
    return refuse(FileStatus::NotFound, path, "not found");
}

FolderListing MemoryFiles::list(std::string_view folder) const {
    if (!isContentPath(folder, true)) return refuseListing(FileStatus::BadPath, folder, "not a path inside the content folder");
    if (files_.count(folder) || unreadable_.count(folder))
        return refuseListing(FileStatus::Unreadable, folder, "is a file, not a folder");
    std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    std::map<std::string, bool> seen;  // name → folder
    for (const auto* m : {&files_, &unreadable_}) {
        // Keys sharing a prefix are neighbours in a sorted map, so the loop may stop at the first
        // mismatch. An empty prefix matches every key.
        for (auto it = m->lower_bound(prefix); it != m->end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
            std::string_view rest = std::string_view(it->first).substr(prefix.size());
            size_t slash = rest.find('/');
            // Listing "art", the key "art/house12/yard.svg" leaves "house12/yard.svg" and gives
            // the folder "house12". Further files below it fall on the same entry.
            seen[std::string(rest.substr(0, slash))] = slash != std::string_view::npos;
        }
    }
    // The content folder itself always exists, so with nothing stored it lists as Ok and empty.
    if (seen.empty() && !folder.empty()) return refuseListing(FileStatus::NotFound, folder, "no such folder");
    FolderListing l;
    l.status = FileStatus::Ok;
    l.path = folder;
    for (auto& [name, isFolder] : seen) l.entries.push_back({name, isFolder});
    return l;
}

FileData NoFiles::read(std::string_view path) const { return refuse(FileStatus::NotFound, path, "not found: " + why_); }

FolderListing NoFiles::list(std::string_view folder) const {
    return refuseListing(FileStatus::NotFound, folder, "not found: " + why_);
}

}  // namespace eng
