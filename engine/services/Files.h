#pragma once
// The game's files: the content folder (clips, art, sounds) read by paths relative to it,
// "clips/AssetHouse12.xml", "art/house12/yard.svg". The desktop reads them from a folder; a
// phone build serves them from its package; tests serve them from memory.
//
// A content path is relative, with "/" between its parts and no empty, "." or ".." part, so
// nothing outside the content can be reached by one. Every answer says what went wrong with
// the path it was given, so a caller can pass the message on as it is.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class FileStatus {
    Ok,
    NotFound,    // nothing at that path
    Unreadable,  // something is there but cannot be read (a folder, no permission, an I/O error)
    BadPath,     // not a content path
};

struct FileData {
    FileStatus status = FileStatus::NotFound;
    std::string bytes;
    std::string path;  // as asked for
    std::string why;   // what went wrong ("not found"); empty when read
    bool ok() const { return status == FileStatus::Ok; }
    std::string error() const { return (path.empty() ? std::string("\"\"") : path) + ": " + why; }
};

struct FolderEntry {
    std::string name;  // the entry's own name, "AssetHouse12.xml"
    bool folder = false;
    bool operator==(const FolderEntry&) const = default;
};

struct FolderListing {
    FileStatus status = FileStatus::NotFound;
    std::vector<FolderEntry> entries;  // sorted by name
    std::string path;
    std::string why;
    bool ok() const { return status == FileStatus::Ok; }
    std::string error() const { return (path.empty() ? std::string("the content folder") : path) + ": " + why; }
};

class Files {
public:
    virtual ~Files() = default;
    // The whole file.
    virtual FileData read(std::string_view path) const = 0;
    // The entries of a folder ("" is the content folder itself).
    virtual FolderListing list(std::string_view folder) const = 0;
    // The platform folder these files come from, for tools and messages; empty when they come
    // from no folder (a package, memory).
    virtual std::string root() const { return {}; }
    // The files of another folder of the platform, for tools and tests that load a folder
    // they are given. Where the platform has no folders, every read of the answer is refused.
    virtual std::shared_ptr<const Files> openFolder(const std::string& folder) const;
};

// Whether `path` is a content path (see above); "" is one only when `allowEmpty`.
bool isContentPath(std::string_view path, bool allowEmpty = false);
// "a/b" joined with "c" is "a/b/c"; either may be empty.
std::string joinContentPath(std::string_view folder, std::string_view name);

// Content files held in memory, for tests: a map of path to bytes. A path marked unreadable
// answers Unreadable with the reason given, as a file without permission does on a desktop.
class MemoryFiles : public Files {
public:
    MemoryFiles() = default;
    explicit MemoryFiles(std::map<std::string, std::string> files);
    void put(std::string path, std::string bytes);
    void putUnreadable(std::string path, std::string reason);

    FileData read(std::string_view path) const override;
    FolderListing list(std::string_view folder) const override;

private:
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::string, std::less<>> unreadable_;  // path → reason
};

// What stands in where no files service is installed: nothing is there.
class NoFiles : public Files {
public:
    explicit NoFiles(std::string why = "no content files installed") : why_(std::move(why)) {}
    FileData read(std::string_view path) const override;
    FolderListing list(std::string_view folder) const override;

private:
    std::string why_;
};

}  // namespace eng
