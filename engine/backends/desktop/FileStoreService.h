#pragma once
// Key-value stores kept as one file per store in a directory.
//
// A store "velmont2" lives in "<directory>/velmont2.store", a readable text:
//
//   doctors-house store 1
//   savedata=&currentScene=House03&items=key1,key2&saveditems=
//   end 1 9c2d6a7f01b3e845
//
// The first line names the format and its version. Each entry line is the key,
// "=", the value. In both, a backslash is written as two, a line feed as
// backslash-n, a carriage return as backslash-r, a tab as backslash-t, and any
// other byte below 0x20 (and 0x7f) as backslash-x and two hex digits; in keys
// "=" is also written backslash-x3d. Every other byte, UTF-8 included, is kept
// as it is, so any byte string round-trips and Chinese text stays legible. The
// last line holds the number of entries and a 64-bit FNV-1a hash of every byte
// before it, so a cut or damaged file is recognised and read as an empty store; what it held
// is copied to "<name>.store.damaged" beside it first.
//
// A store file is at most kMaxFileBytes, both ways: a larger one is neither read nor written.
// A file that cannot be read at all (too large, a special file, a symbolic link, no
// permission) is renamed to "<name>.store.unreadable" (or "-2" … "-8" after it, never over
// one) and the store starts empty; a link is moved as the link, never followed. When no name
// is free the file stays and that store writes nothing.
//
// One copy of the game writes a directory at a time: lock() takes an exclusive lock on the
// directory itself, through a descriptor held until the service is gone (so that deleting a
// file in it frees nothing). A service that could not lock it (another copy holds it, or the
// directory cannot be written) reads its stores as usual but writes and deletes nothing: its
// flushes answer false with a trace. Store files are opened so that no special file in their
// place (a named pipe, a device) can block or be read.
//
// flush() writes a temporary file beside the store (".velmont2.store.tmp" —
// store names never start with a dot), syncs it, renames it over the store
// file and syncs the directory. A crash or a failure at any step leaves the
// previous file as it was.
#include "engine/services/Store.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace eng {

class FileStoreService : public StoreService {
public:
    // The low-level calls flush() makes on the temporary file. Both behave
    // like their POSIX namesakes (answer -1 and set errno on failure). Tests
    // replace them to simulate a full disk or a write cut short.
    struct FileOps {
        std::function<ssize_t(int fd, const char* data, std::size_t size)> write;
        std::function<int(int fd)> sync;
    };
    // The POSIX calls themselves.
    static FileOps systemFileOps();

    explicit FileStoreService(std::filesystem::path directory, FileOps ops = systemFileOps());

    // Far above anything the game writes.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // $XDG_DATA_HOME/doctors-house, else $HOME/.local/share/doctors-house.
    // The directory is created by the first flush that needs it.
    static std::filesystem::path defaultDirectory();

    // Letters, digits, '_', '-' and '.', not starting with '.', 1 to 64 bytes.
    // Any other name gets a store that lives in memory only.
    static bool isValidName(std::string_view name);

    std::shared_ptr<KeyValueStore> open(std::string_view name) override;

    // Takes the directory for this service alone, creating it when needed. Answers false, with
    // the reason in *why, when another copy holds it or it cannot be written; the service then
    // saves nothing. A full disk is traced but takes the lock: saves are tried, and fail, until
    // there is space again.
    bool lock(std::string* why);
    // Whether flushes and deletions reach the disk (false after a lock() that failed).
    bool writable() const { return !shared_->readOnly; }
    bool saves() const override { return writable(); }

    const std::filesystem::path& directory() const { return shared_->directory; }
    std::filesystem::path pathOf(std::string_view name) const;
    std::filesystem::path tempPathOf(std::string_view name) const;

    // Replaces the file calls for every store of this service, open or not.
    void setFileOps(FileOps ops);

    // The file format, exposed for tests and tools.
    static std::string encode(const MapStore::Map& data);
    // Answers false (and leaves *out empty) for anything but a whole, intact file;
    // *why then says what is wrong.
    static bool decode(std::string_view bytes, MapStore::Map* out, std::string* why);

    // What the service and its stores share, so that a store may outlive its service.
    struct Shared {
        std::filesystem::path directory;
        FileOps ops;
        bool readOnly = false;
        std::string readOnlyWhy;
        int lockFd = -1;
        ~Shared();
    };

private:
    std::shared_ptr<Shared> shared_;
    std::map<std::string, std::weak_ptr<KeyValueStore>, std::less<>> open_;
};

// "$VARIABLE/doctors-house" when the XDG variable holds an absolute path, else
// "$HOME/belowHome/doctors-house" ("doctors-house" in the working directory without a home).
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& belowHome);

}  // namespace eng
