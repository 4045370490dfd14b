/*
 * Keeps named key/value maps as text files in one folder and replaces a file as a whole.
 * FileStoreService::open hands out one shared object per name; a store with a valid name loads its
 * file while it is constructed, through readFile and decode, then works on its map in memory and
 * reaches the disk again at flush, through encode and writeAtomically. The service and its file
 * stores hold the same Shared: folder, write and sync operations, lock descriptor and read-only
 * state. Call lock() before opening stores, because loading already consults the read-only state
 * when it meets a damaged or unreadable file.
 */
#include "engine/backends/desktop/FileStoreService.h"

#include "engine/services/Trace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace eng {

namespace {

// decode compares the whole first line with this text, so changing it makes existing files count
// as damaged at their next load.
constexpr std::string_view kMagic = "doctors-house store 1";
// The space at the end belongs to the marker: decode strips exactly these bytes and expects the
// entry count to follow at once.
constexpr std::string_view kTrailer = "end ";
constexpr std::size_t kMaxFileBytes = FileStoreService::kMaxFileBytes;

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Xors in a byte, then multiplies, with the product wrapping modulo 2^64. The result is written
// into the files, so another start value, multiplier or order of the two steps would make existing
// stores fail their hash check.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Keeps an entry on one line with one unescaped '=': line breaks are escaped in keys and values,
// and '=' in keys only, where it becomes \x3d. A value may hold '=' as it is, since decode splits
// at the first one.
void appendEscaped(std::string& out, std::string_view text, bool isKey) {
    static const char* hex = "0123456789abcdef";
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8 text, pass through unchanged,
    // where a signed char would compare below 0x20 and give a negative index into hex.
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f || (isKey && c == '=')) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += char(c);
                }
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses appendEscaped and answers false at an unknown or cut escape; *out then holds a partial
// result that the caller must drop. For \x3d the digits give 3 * 16 + 13 = 61, which is '='.
bool unescape(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\': out->push_back('\\'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'x': {
                // Both digits must exist: in a text of four characters with the x at index 1, the
                // last digit is at index 3, which just passes.
                if (i + 2 >= text.size()) return false;
                int hi = hexDigit(text[i + 1]);
                int lo = hexDigit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out->push_back(char(hi * 16 + lo));
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Reads a whole file. Answers false with errno's text in *why; a missing file
// answers false with *missing set.
bool readFile(const std::filesystem::path& path, std::string* out, bool* missing, std::string* why) {
    *missing = false;
    // Without blocking: a named pipe put in the store's place must not hold the game up. A
    // link is not followed: what it points to is no store of ours.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        *why = errno == ELOOP ? "it is a symbolic link" : errnoText(errno);
        return false;
    }
    // The check is made on the open descriptor, not on the path, so it concerns the very file that
    // is read below.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        ::close(fd);
        return false;
    }
    out->clear();
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            *why = errnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out->append(buffer, std::size_t(n));
        // Tested after each piece, so memory use passes the bound by at most one buffer even if
        // the file grows while it is read. A file of exactly kMaxFileBytes is accepted.
        if (out->size() > kMaxFileBytes) {
            *why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// A rename or a deletion changes the folder, not the file, so it is the folder that must be synced
// before the change can be counted on after a power loss.
bool syncDirectory(const std::filesystem::path& dir, std::string* why) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open the directory: " + errnoText(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) *why = "cannot sync the directory: " + errnoText(errno);
    ::close(fd);
    return ok;
}

using Shared = FileStoreService::Shared;

std::filesystem::path storePath(const Shared& s, std::string_view name) {
    return s.directory / (std::string(name) + ".store");
}
// The leading dot keeps temporary files apart from stores: for "save" the two paths end in
// save.store and .save.store.tmp, and isValidName accepts no name that starts with a dot.
std::filesystem::path storeTempPath(const Shared& s, std::string_view name) {
    return s.directory / ("." + std::string(name) + ".store.tmp");
}

// Writes bytes to the store's file so that either the new content or the old
// one is on disk, whatever happens.
bool writeAtomically(const Shared& s, const std::string& name, const std::string& bytes) {
    const auto path = storePath(s, name);
    const auto temp = storeTempPath(s, name);
    // Traces the reason and yields false, so that a failing step can leave with a single return.
    // It holds for failures before the rename succeeds, when the old file is still untouched.
    auto fail = [&](const std::string& what) {
        trace("store", "'", name, "' not written (", what, "); ", path.string(), " keeps its previous content");
        return false;
    };

    if (s.readOnly) return fail("this copy of the game does not save: " + s.readOnlyWhy);
    // The bound of reading is the bound of writing: nothing is written that could not be read.
    if (bytes.size() > kMaxFileBytes)
        return fail(std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
                    " a store may hold");
    std::error_code ec;
    std::filesystem::create_directories(s.directory, ec);
    if (ec) return fail("cannot create " + s.directory.string() + ": " + ec.message());

    // Whatever lies at the temporary name (a leftover of a crash, or anything else) goes
    // first, and the new file is made afresh: a pipe or a link there can neither block the
    // write nor send it elsewhere.
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string() + ": " + errnoText(errno));
    // For failures while fd is open: the half-written temporary file is closed and removed before
    // the failure is reported. The message is built from errno before this runs, so close and
    // unlink cannot alter it.
    auto abandon = [&](const std::string& what) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(what);
    };

    std::size_t done = 0;
    // write may take fewer bytes than offered. With 10000 bytes and a first write of 4096, the
    // next call offers the remaining 5904 from offset 4096.
    while (done < bytes.size()) {
        ssize_t n = s.ops.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write failed after " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                           " bytes: " + errnoText(errno));
        }
        // Without this a write that keeps returning 0 would loop forever.
        if (n == 0) return abandon("write made no progress after " + std::to_string(done) + " bytes");
        done += std::size_t(n);
    }
    // The content must be on disk before the rename. In the other order a crash could leave the
    // store's name pointing at a file whose data never arrived, with the old content gone.
    if (s.ops.sync(fd) != 0) return abandon("cannot sync the file: " + errnoText(errno));
    // After a failed close the descriptor must not be closed again, hence fail and not abandon.
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot close the file: " + errnoText(errno));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may set errno itself.
        int err = errno;
        ::unlink(temp.c_str());
        return fail("cannot rename the new file into place: " + errnoText(err));
    }
    std::string why;
    if (!syncDirectory(s.directory, &why)) {
        // The new content is in place but the rename may not be durable yet.
        trace("store", "'", name, "' written but not known to be durable: ", why);
        // False although readers already see the new file: the caller learns that the save is not
        // certain, and a further flush simply writes the whole content again.
        return false;
    }
    return true;
}

// A store whose name cannot be a file name: it works, but only in memory.
class MemoryOnlyStore : public MapStore {
public:
    using MapStore::MapStore;
    bool flush() override {
        trace("store", "'", name_, "' is not a valid store name; it lives in memory only and is not written");
        return false;
    }
};

class FileStore : public MapStore {
public:
    // The name is moved into the base class, so load and everything after it must use name_; the
    // parameter is no longer usable in the body.
    FileStore(std::string name, std::shared_ptr<Shared> shared) : MapStore(std::move(name)), shared_(std::move(shared)) {
        load();
    }

    bool flush() override {
        // Set by moveAside when an unreadable file had to stay under the store's name. Renaming a
        // new file into place would destroy it, so this object refuses to write.
        if (!keptInPlace_.empty()) {
            trace("store", "'", name_, "' not written: ", keptInPlace_);
            return false;
        }
        // The whole map is written each time. A failed write leaves data_ as it was, so a later
        // flush can try again with nothing lost from memory.
        return writeAtomically(*shared_, name_, FileStoreService::encode(data_));
    }

    void clear() override {
        // Memory is emptied first and stays empty even if the file cannot be deleted; that failure
        // is only traced. A file that never existed (ENOENT) is no failure.
        data_.clear();
        if (shared_->readOnly) {
            trace("store", "'", name_, "' emptied in memory only: this copy of the game does not save (",
                  shared_->readOnlyWhy, ")");
            return;
        }
        const auto path = storePath(*shared_, name_);
        const auto temp = storeTempPath(*shared_, name_);
        bool removed = false;
        if (::unlink(path.c_str()) == 0)
            removed = true;
        else if (errno != ENOENT)
            trace("store", "'", name_, "': cannot delete ", path.string(), ": ", errnoText(errno));
        ::unlink(temp.c_str());  // a leftover of an interrupted write, if any
        std::string why;
        // The folder is synced only when a store file was really deleted; otherwise there is no
        // change worth waiting for.
        if (removed && !syncDirectory(shared_->directory, &why))
            trace("store", "'", name_, "' deleted but not known to be durable: ", why);
    }

private:
    // There are three ways to start empty. A missing file is the normal first run and is silent,
    // an unreadable one is moved aside, and one that reads but does not decode is copied and left
    // in place. decode clears data_ on failure, so no half-read entries remain.
    void load() {
        const auto path = storePath(*shared_, name_);
        std::string bytes, why;
        bool missing = false;
        if (!readFile(path, &bytes, &missing, &why)) {
            if (!missing) moveAside(path, why);
            return;
        }
        if (!FileStoreService::decode(bytes, &data_, &why)) {
            trace("store", "'", name_, "': ", path.string(), " is damaged (", why,
                  "); starting empty, the file stays until the next flush");
            keepDamaged(bytes);
        }
    }

    // What a damaged file held is copied beside it before the next flush replaces it.
    void keepDamaged(const std::string& bytes) {
        // While the state is read-only flush writes nothing, so the damaged file is not replaced
        // and needs no copy.
        if (shared_->readOnly) return;
        // The name is fixed, and an earlier copy under it is removed first, so only the latest
        // damaged content of a store is kept.
        auto aside = shared_->directory / (name_ + ".store.damaged");
        ::unlink(aside.c_str());
        int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        for (std::size_t done = 0; ok && done < bytes.size();) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A return of 0 counts as failure too, which ends the loop instead of repeating it
            // without progress.
            ok = n > 0;
            if (ok) done += std::size_t(n);
        }
        if (fd >= 0) {
            // The sync stands before ok in the expression, so it also runs after a failed write
            // and puts on disk what was saved up to then.
            ok = ::fsync(fd) == 0 && ok;
            ::close(fd);
        }
        trace("store", "'", name_, "': ", ok ? "its damaged content is kept in " : "could not keep its damaged content in ",
              aside.string());
    }

    // A file that cannot be read is renamed out of the way (a link as the link, a pipe as the
    // pipe: nothing is followed or copied), so that the next flush cannot overwrite it. Where it
    // cannot be moved, it stays and this store writes nothing.
    void moveAside(const std::filesystem::path& path, const std::string& why) {
        // Filling keptInPlace_ is what blocks later flushes of this object; the trace only reports
        // it.
        auto keep = [&](const std::string& what) {
            keptInPlace_ = path.string() + " cannot be read (" + why + ") and " + what;
            trace("store", "'", name_, "': ", keptInPlace_, "; starting empty, nothing will overwrite it");
        };
        if (shared_->readOnly) return keep("this copy of the game does not save");
        // For "save" the names tried are save.store.unreadable, then save.store.unreadable-2 up to
        // save.store.unreadable-8. Once all eight are taken, the next unreadable file stays where
        // it is and the store does not write.
        for (int n = 1; n <= kAsideNames; ++n) {
            auto aside = shared_->directory / (name_ + ".store.unreadable" + (n == 1 ? "" : "-" + std::to_string(n)));
            struct stat st {};
            // lstat sees a link itself, so even a link to nothing counts as a taken name. Any
            // error but ENOENT leaves the question open, and the name is passed over.
            if (::lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;  // never over another
            if (::rename(path.c_str(), aside.c_str()) != 0) return keep("cannot be moved aside: " + errnoText(errno));
            std::string syncWhy;
            syncDirectory(shared_->directory, &syncWhy);
            trace("store", "'", name_, "': cannot read ", path.string(), " (", why, "); it is moved to ",
                  aside.string(), " and the store starts empty");
            return;
        }
        keep("every name beside it for unreadable files is taken");
    }
    static constexpr int kAsideNames = 8;

    // Shared ownership lets a store outlive the service: folder, operations and lock remain until
    // the last holder is gone.
    std::shared_ptr<Shared> shared_;
    std::string keptInPlace_;  // why this store's file stays where it is, unwritten
};

}  // namespace

// A replacement must keep the system calls' contract: a negative count from write, or a nonzero
// result from sync, with errno set, because writeAtomically tests for EINTR and reports errno's
// text.
FileStoreService::FileOps FileStoreService::systemFileOps() {
    return FileOps{[](int fd, const char* data, std::size_t size) { return ::write(fd, data, size); },
                   [](int fd) { return ::fsync(fd); }};
}

FileStoreService::FileStoreService(std::filesystem::path directory, FileOps ops)
    : shared_(std::make_shared<Shared>()) {
    shared_->directory = std::move(directory);
    setFileOps(std::move(ops));
}

// An operation left empty falls back to the system call, so a caller can replace just one. Stores
// already open share the same Shared and use the new operations at their next flush.
void FileStoreService::setFileOps(FileOps ops) {
    FileOps system = systemFileOps();
    if (!ops.write) ops.write = system.write;
    if (!ops.sync) ops.sync = system.sync;
    shared_->ops = std::move(ops);
}

// With the variable set to /data the answer is /data/doctors-house. With it unset, HOME at /home/u
// and .local/share as belowHome, it is /home/u/.local/share/doctors-house. An unset or empty HOME
// falls back to the user database, and failing that to a path relative to the working directory.
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& belowHome) {
    const char* xdg = std::getenv(variable);
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "doctors-house";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) {
        trace("store", "neither ", variable, " nor HOME is set; using the working directory");
        return std::filesystem::path("doctors-house");
    }
    return std::filesystem::path(homeDir) / belowHome / "doctors-house";
}

std::filesystem::path FileStoreService::defaultDirectory() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

// The name becomes part of a file name, so these rules keep it inside the folder: no '/' is
// allowed, and refusing a leading dot also rules out "." and "..".
bool FileStoreService::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

FileStoreService::Shared::~Shared() {
    // Closing the descriptor releases the folder's lock. This happens when the service and its
    // last file store are gone, so a store still in use keeps other copies out.
    if (lockFd >= 0) ::close(lockFd);
}

// Success clears the read-only state and a refusal sets it, together with the reason that later
// flushes report. After a refusal it may be called again. The pointer why may be null.
bool FileStoreService::lock(std::string* why) {
    auto refuse = [&](std::string what) {
        shared_->readOnly = true;
        shared_->readOnlyWhy = what;
        if (why) *why = what;
        trace("store", directory().string(), ": ", what, "; nothing will be saved");
        return false;
    };
    // A second call must not reach flock: opening the folder again creates a separate holder, and
    // the lock this process already has would refuse it.
    if (shared_->lockFd >= 0) return true;
    if (directory().empty()) return refuse("no directory given");
    std::error_code ec;
    std::filesystem::create_directories(directory(), ec);
    if (ec) return refuse("cannot create it: " + ec.message());
    // The lock is taken on the folder itself, held open: removing any file in it does not
    // free the lock for a second copy.
    int fd = ::open(directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse("cannot open it: " + errnoText(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return refuse(err == EWOULDBLOCK ? "another copy of the game is using it"
                                         : "cannot lock it: " + errnoText(err));
    }
    // A folder that cannot take a store file shows itself here rather than at the first save.
    // The probe writes real bytes and syncs them: an empty file needs no data block, so only
    // bytes find a full disk.
    const auto probe = directory() / ".probe.tmp";
    ::unlink(probe.c_str());
    int p = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (p < 0) {
        int err = errno;
        ::close(fd);
        return refuse("cannot write in it: " + errnoText(err));
    }
    static const char bytes[512] = {};
    int err = 0;
    if (::write(p, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fsync(p) != 0) err = errno ? errno : EIO;
    ::close(p);
    ::unlink(probe.c_str());
    // The descriptor is stored before the error is judged, because a full disk still counts as
    // success and keeps the lock. The branch for other errors takes this back.
    shared_->lockFd = fd;
    shared_->readOnly = false;
    if (err == ENOSPC || err == EDQUOT) {
        // Space may come back while the game runs: saves are tried all the same, each one
        // failing with its trace until one fits.
        trace("store", directory().string(), ": the disk is full (", errnoText(err),
              "); saves will be tried at each scene change");
    } else if (err != 0) {
        // Reset before the close, so that neither ~Shared nor a later lock() takes the closed
        // descriptor for a held lock.
        shared_->lockFd = -1;
        ::close(fd);
        return refuse("cannot write in it: " + errnoText(err));
    }
    return true;
}

std::filesystem::path FileStoreService::pathOf(std::string_view name) const { return storePath(*shared_, name); }
std::filesystem::path FileStoreService::tempPathOf(std::string_view name) const {
    return storeTempPath(*shared_, name);
}

// While someone holds a store, opening its name again returns the same object, so two users of one
// name see the same data and cannot overwrite each other's file with differing maps. The service
// keeps only weak references; once the last holder lets go, the next open of a valid name loads
// from disk again.
std::shared_ptr<KeyValueStore> FileStoreService::open(std::string_view name) {
    auto it = open_.find(name);
    if (it != open_.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::shared_ptr<KeyValueStore> store;
    if (isValidName(name)) {
        store = std::make_shared<FileStore>(std::string(name), shared_);
    } else {
        trace("store", "'", name, "' is not a valid store name (letters, digits, '_', '-', '.', at most 64, ",
              "no leading '.'); it will live in memory only");
        store = std::make_shared<MemoryOnlyStore>(std::string(name));
    }
    // Entries whose stores are gone are dropped here, so the map does not grow with each name ever
    // used.
    for (auto i = open_.begin(); i != open_.end();) i = i->second.expired() ? open_.erase(i) : std::next(i);
    open_[std::string(name)] = store;
    return store;
}

// A map with the single entry a and 1 gives three lines: the magic text, a=1, and "end 1 "
// followed by 16 hex digits. An empty map still gives the first line and an end line with count 0.
std::string FileStoreService::encode(const MapStore::Map& data) {
    std::string out;
    out.append(kMagic).push_back('\n');
    for (const auto& [key, value] : data) {
        appendEscaped(out, key, true);
        out.push_back('=');
        appendEscaped(out, value, false);
        out.push_back('\n');
    }
    char hash[17];
    // Taken before the end line is appended, so the hash covers the magic line and the entries
    // with their line breaks, the same bytes decode hashes as body. The 17 characters are 16
    // digits and the terminating zero.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(out)));
    out.append(kTrailer).append(std::to_string(data.size())).append(" ").append(hash).push_back('\n');
    return out;
}

// Checks the frame first, then the hash, and only then reads entries. Each failure goes through
// bad, which empties *out, so the caller gets either the complete map or an empty one with the
// reason in *why.
bool FileStoreService::decode(std::string_view bytes, MapStore::Map* out, std::string* why) {
    out->clear();
    auto bad = [&](std::string what) {
        out->clear();
        *why = std::move(what);
        return false;
    };
    if (bytes.empty()) return bad("the file is empty");
    if (bytes.size() < 2) return bad("no end line");
    if (bytes.back() != '\n') return bad("the last line is cut");
    // The trailer is the last line; everything before it is hashed.
    std::size_t trailerStart = bytes.rfind('\n', bytes.size() - 2);
    if (trailerStart == std::string_view::npos) return bad("no end line");
    // Steps past the line break found, so that body keeps it. The searches for '\n' in body below
    // therefore find one each time.
    ++trailerStart;
    std::string_view body = bytes.substr(0, trailerStart);
    std::string_view trailer = bytes.substr(trailerStart, bytes.size() - trailerStart - 1);

    std::size_t magicEnd = body.find('\n');
    if (body.substr(0, magicEnd) != kMagic) return bad("not a store file of this version");
    if (trailer.substr(0, kTrailer.size()) != kTrailer) return bad("no end line");
    trailer.remove_prefix(kTrailer.size());
    std::size_t space = trailer.find(' ');
    if (space == std::string_view::npos) return bad("malformed end line");
    std::string_view countText = trailer.substr(0, space), hashText = trailer.substr(space + 1);
    // Nine digits at most keep the count below 10^9, which fits even a 32-bit size_t, and 16 hex
    // digits fill the 64-bit hash exactly, so neither loop below can overflow.
    if (countText.empty() || countText.size() > 9 || hashText.size() != 16) return bad("malformed end line");
    std::size_t count = 0;
    for (char c : countText) {
        if (c < '0' || c > '9') return bad("malformed end line");
        count = count * 10 + std::size_t(c - '0');
    }
    std::uint64_t hash = 0;
    for (char c : hashText) {
        int d = hexDigit(c);
        if (d < 0) return bad("malformed end line");
        hash = hash * 16 + std::uint64_t(d);
    }
    if (hash != fnv1a(body)) return bad("the content does not match its hash");

    std::size_t pos = magicEnd + 1;
    std::string key, value;
    while (pos < body.size()) {
        std::size_t end = body.find('\n', pos);
        std::string_view line = body.substr(pos, end - pos);
        pos = end + 1;
        // The first '=' is the separator, as those in keys are escaped: a=b=c is read as key a
        // with value b=c.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return bad("an entry without '='");
        if (!unescape(line.substr(0, eq), &key) || !unescape(line.substr(eq + 1), &value))
            return bad("a bad escape sequence");
        // Duplicates are judged after unescaping, so a and \x61 count as the same key.
        if (!out->emplace(key, value).second) return bad("a key written twice");
    }
    if (out->size() != count) return bad("the entry count does not match");
    return true;
}

}  // namespace eng
