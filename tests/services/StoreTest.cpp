// Local key-value stores: the file stores that keep the saved game, and the
// memory stores that game tests use instead.
#include "engine/backends/desktop/FileStoreService.h"
#include "engine/services/Store.h"
#include "engine/services/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::FileStoreService;

namespace {

// A file that is missing or won't open gives an empty string here, not an error, so comparing
// against known bytes is what proves a file is really there. Binary mode keeps line breaks and
// zero bytes as stored.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, and the stream closes on return, so a store opened next sees all the
// bytes. It creates no parent folder: the folder has to be there first, or the write silently does
// nothing.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh data directory per test, and the trace lines the test produced.
class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dh-store-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, which is why the template is a
        // mutable string and root is taken from it only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        dir = root / "data";  // not there yet: the first flush makes it
        // The sink captures this fixture, so it must not stay installed once the fixture is gone.
        // The sink it displaces is kept for TearDown to put back.
        previousSink = eng::setTraceSink([this](std::string_view line) { traces.emplace_back(line); });
    }
    void TearDown() override {
        // The sink goes back before anything else, so no trace line can reach a destroyed fixture.
        eng::setTraceSink(previousSink);
        fs::remove_all(root);
    }

    // Looks for a piece of text in the lines gathered so far. Lines pile up over the whole test,
    // so a loop over several cases clears traces before each one, or an earlier case's message
    // would satisfy a later check.
    bool traced(std::string_view part) const {
        for (const auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    // Writes a store with a known content and answers its file's bytes.
    std::string writeBaseline(std::string_view name = "velmont2") {
        // Service and store are both local, so they are gone when the bytes are returned, and
        // whatever a test opens afterwards has to come from the disk.
        FileStoreService service(dir);
        auto store = service.open(name);
        // The damage tests depend on this exact content: they search the file for "House03" and
        // for the closing "end 2", which carries the count of these two entries.
        store->set("savedata", "&currentScene=House03&items=key1,key2&saveditems=");
        store->set("other", "value");
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(store->flush());
        return readAll(service.pathOf(name));
    }

    // root is the temporary folder that TearDown deletes; dir, where the stores live, is one level
    // below it, so a file that escaped from dir would still land inside root and could be noticed.
    fs::path root, dir;
    std::vector<std::string> traces;
    eng::TraceSink previousSink;
};

TEST_F(FileStoreTest, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    {
        FileStoreService service(dir);
        auto store = service.open("velmont2");
        EXPECT_EQ(store->name(), "velmont2");
        EXPECT_EQ(service.open("velmont2"), store) << "the same name answers the same live store";
        store->set("savedata", "&a=1");
        store->set("gone", "x");
        store->remove("gone");
        store->set("savedata", "&a=2");  // overwrites
        ASSERT_TRUE(store->flush());
        // Set after the flush, so it exists in this live store alone and has to be absent after
        // the restart.
        store->set("late", "never flushed");
    }
    FileStoreService restarted(dir);
    auto store = restarted.open("velmont2");
    EXPECT_EQ(store->get("savedata"), "&a=2");
    EXPECT_FALSE(store->has("gone"));
    EXPECT_FALSE(store->has("late"));
    EXPECT_EQ(store->keys(), std::vector<std::string>{"savedata"});
    EXPECT_EQ(store->get("missing"), std::nullopt);
    // The streamed message is evaluated only when the check fails, that is when traces has at
    // least one line, so front() is not called on an empty vector.
    EXPECT_TRUE(traces.empty()) << traces.front();
}

// Unlike a restart, the service stays alive here. The store is dropped with its last outside
// reference, so the service may remember a live store but must not keep it alive: otherwise
// "unflushed" would still be there.
TEST_F(FileStoreTest, ReopeningAfterTheLastReferenceReadsTheFileAgain) {
    FileStoreService service(dir);
    {
        auto store = service.open("INSTALL");
        store->set("INSTALL", "INSTALL");
        ASSERT_TRUE(store->flush());
        store->set("unflushed", "1");
    }
    auto store = service.open("INSTALL");
    EXPECT_EQ(store->get("INSTALL"), "INSTALL");
    EXPECT_FALSE(store->has("unflushed"));
}

TEST_F(FileStoreTest, AnyByteStringRoundTripsAndTheFileStaysReadable) {
    std::string allBytes;
    // The counter is an int because a char can't reach 256, and the loop would not end.
    for (int c = 0; c < 256; ++c) allBytes.push_back(char(c));
    // Entries holding a zero byte are given an explicit length, since a plain literal would be cut
    // at the first zero: "nul\0inside" is 3 + 1 + 6 = 10 bytes. The last two keys imitate the
    // file's own first and closing lines, which the reader must not mistake for them.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"savedata", "&isGameStated=true&keyArray=5,1,,,,,&items=&saveditems=key3"},
        {"empty", ""},
        {"lines", "one\ntwo\r\nthree\rfour\n"},
        {"escapes", "\\n is not a line break, \\x41 is not A, \\\\ and a trailing \\"},
        {"all bytes", allBytes},
        {std::string("nul\0inside", 10), std::string("a\0b\0", 4)},
        {"chinese", "钥匙在门后面"},
        {"spaces", "  leading and trailing  "},
        {"key=with=equals\nand line", "value=with=equals"},
        {"", "empty key"},
        {"end 1 0123456789abcdef", "looks like the end line"},
        {"doctors-house store 1", "looks like the first line"},
    };
    {
        FileStoreService service(dir);
        auto store = service.open("bytes");
        for (const auto& [k, v] : entries) store->set(k, v);
        ASSERT_TRUE(store->flush());
        std::string file = readAll(service.pathOf("bytes"));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(file.rfind("doctors-house store 1\n", 0), 0u) << "a magic and version line comes first";
        EXPECT_NE(file.find("savedata=&isGameStated=true&keyArray=5,1,,,,,&items=&saveditems=key3\n"),
                  std::string::npos)
            << "the save string is written as it is";
        EXPECT_NE(file.find("钥匙在门后面"), std::string::npos);
        // Several entries contain carriage returns and zero bytes, so their absence from the file
        // shows they were written in an escaped form, while the UTF-8 text above went out as it
        // is.
        EXPECT_EQ(file.find('\r'), std::string::npos);
        EXPECT_EQ(file.find('\0'), std::string::npos);
    }
    FileStoreService restarted(dir);
    auto store = restarted.open("bytes");
    // The keys are all different, so equal sizes mean that none were merged, lost or invented; the
    // loop then compares the values.
    EXPECT_EQ(store->keys().size(), entries.size());
    for (const auto& [k, v] : entries) EXPECT_EQ(store->get(k), v) << "key " << k;
}

// Write hooks that fail part-way, as a crash, an I/O error or a full disk would.
struct FailingWrite {
    const char* label;
    FileStoreService::FileOps ops;
};

// Writes at most `chunk` bytes a call, and fails with err once `allowed` bytes are written.
FileStoreService::FileOps failAfter(std::size_t allowed, int err, std::size_t chunk = SIZE_MAX) {
    // The count is shared through a pointer because copying the hook copies its captures: every
    // copy draws on the same allowance, across calls. Only the write hook is replaced; the others
    // keep their defaults.
    auto written = std::make_shared<std::size_t>(0);
    FileStoreService::FileOps ops;
    ops.write = [=](int fd, const char* data, std::size_t size) -> ssize_t {
        if (*written >= allowed) {
            // errno is set before returning -1, as the system call does, so a caller sees the
            // failure in the usual form.
            errno = err;
            return -1;
        }
        // The check above guarantees that some allowance is left, so the subtraction can't wrap.
        // With 40 allowed and a large request, the first call writes 40 bytes and the next fails;
        // with 100 allowed and a chunk of 1, a hundred calls write one byte each and the next
        // fails. Short writes like these make the caller loop.
        std::size_t n = std::min({size, allowed - *written, chunk});
        ssize_t done = ::write(fd, data, n);
        if (done > 0) *written += std::size_t(done);
        return done;
    };
    return ops;
}

TEST_F(FileStoreTest, AFailedFlushKeepsThePreviousFileAndLeavesNoTemporary) {
    const std::string baseline = writeBaseline();
    FileStoreService::FileOps syncFails;
    // All the bytes are written here and the failure comes at the sync, so a file that was written
    // but not synced must not replace the old one either.
    syncFails.sync = [](int) {
        errno = EIO;
        return -1;
    };
    const std::vector<FailingWrite> cases = {
        {"disk full at once", failAfter(0, ENOSPC)},
        {"disk full part-way", failAfter(40, ENOSPC)},
        {"I/O error after a few bytes", failAfter(3, EIO)},
        {"one byte a call, then full", failAfter(100, ENOSPC, 1)},
        {"sync fails", syncFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        traces.clear();
        FileStoreService service(dir, c.ops);
        auto store = service.open("velmont2");
        // Each round starts from the baseline, which the end of the previous round puts back.
        ASSERT_EQ(store->get("other"), "value");
        // 4000 bytes are more than any allowance in the list (0, 40, 3 and 100), so no failing
        // write hook can let the flush finish by chance.
        store->set("savedata", std::string(4000, 'n'));
        store->set("extra", "new");
        EXPECT_FALSE(store->flush());
        EXPECT_TRUE(traced("'velmont2' not written"));
        EXPECT_EQ(readAll(service.pathOf("velmont2")), baseline);
        EXPECT_FALSE(fs::exists(service.tempPathOf("velmont2")));

        // The data is still in memory, and a later flush with room on the disk writes it.
        service.setFileOps(FileStoreService::systemFileOps());
        EXPECT_TRUE(store->flush());
        FileStoreService restarted(dir);
        EXPECT_EQ(restarted.open("velmont2")->get("extra"), "new");
        // The successful retry has changed the file, so the baseline is restored for the next
        // case.
        writeAll(service.pathOf("velmont2"), baseline);
    }
}

TEST_F(FileStoreTest, ALeftoverOfAWriteCutByACrashIsIgnoredAndReplaced) {
    const std::string baseline = writeBaseline();
    FileStoreService service(dir);
    // What a crash in the middle of the write leaves: half a temporary file.
    writeAll(service.tempPathOf("velmont2"), baseline.substr(0, baseline.size() / 2));
    auto store = service.open("velmont2");
    EXPECT_EQ(store->get("other"), "value");
    store->set("other", "changed");
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(fs::exists(service.tempPathOf("velmont2")));
    EXPECT_EQ(FileStoreService(dir).open("velmont2")->get("other"), "changed");
    // A leftover temporary file is an expected result of a crash, so it isn't even reported.
    EXPECT_TRUE(traces.empty());
}

TEST_F(FileStoreTest, EveryCutOfAFileReadsAsAnEmptyStore) {
    const std::string baseline = writeBaseline();
    FileStoreService service(dir);
    const fs::path path = service.pathOf("velmont2");
    // Runs from an empty file to one that lacks just its last byte. Length 0 counts as damaged
    // too: an existing empty file is not the same as no file, which opens without a trace.
    for (std::size_t len = 0; len < baseline.size(); ++len) {
        writeAll(path, baseline.substr(0, len));
        traces.clear();
        auto store = FileStoreService(dir).open("velmont2");
        EXPECT_TRUE(store->keys().empty()) << "cut at " << len;
        EXPECT_TRUE(traced("is damaged")) << "cut at " << len;
    }
}

TEST_F(FileStoreTest, ADamagedFileReadsEmptyStaysUntilTheNextFlushAndIsThenReplaced) {
    const std::string baseline = writeBaseline();
    auto replaced = [&](std::string from, std::string to) {
        std::string s = baseline;
        // The text has to occur in the baseline, since replace throws when find comes back with
        // npos. The lengths may differ: turning "end 2 " into "end 2 0" puts an extra digit in
        // front of the hash.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    std::string allBytes;
    // The bytes run downwards from 255 to 0, so the garbage doesn't begin like a store file.
    for (int c = 0; c < 256; ++c) allBytes.push_back(char(255 - c));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"one byte changed", replaced("House03", "House04")},
        {"another format version", replaced("store 1\n", "store 2\n")},
        {"no magic line", baseline.substr(baseline.find('\n') + 1)},
        {"an entry count that does not match", replaced("end 2", "end 3")},
        {"the hash damaged", replaced("end 2 ", "end 2 0")},
        {"a line appended", baseline + "more=1\n"},
        {"binary garbage", allBytes},
        {"only line breaks", std::string(50, '\n')},
    };
    FileStoreService service(dir);
    const fs::path path = service.pathOf("velmont2");
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        writeAll(path, bytes);
        traces.clear();
        {
            // A new service for each case, so the file is read again from the disk and no live
            // store is reused.
            auto store = FileStoreService(dir).open("velmont2");
            EXPECT_TRUE(store->keys().empty());
            EXPECT_TRUE(traced("is damaged"));
        }
        EXPECT_EQ(readAll(path), bytes) << "reading does not delete or repair the file";
        // The same name is expected to hold each case's bytes in turn, so the copy of a damaged
        // file is replaced by the next one. Files that can't be read at all are handled
        // differently: they get numbered names and are kept.
        EXPECT_EQ(readAll(dir / "velmont2.store.damaged"), bytes) << "and its content is kept beside it";
    }
    // The file on disk is still the last damaged case, so this flush has to replace a bad file,
    // not create a first one.
    auto store = service.open("velmont2");
    store->set("savedata", "fresh");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(FileStoreService(dir).open("velmont2")->get("savedata"), "fresh");
}

TEST_F(FileStoreTest, ClearDeletesTheDataAndTheFile) {
    writeBaseline();
    FileStoreService service(dir);
    auto store = service.open("velmont2");
    ASSERT_TRUE(fs::exists(service.pathOf("velmont2")));
    // No flush follows: clearing works on the disk at once, unlike set and remove.
    store->clear();
    EXPECT_TRUE(store->keys().empty());
    EXPECT_FALSE(fs::exists(service.pathOf("velmont2")));
    EXPECT_TRUE(FileStoreService(dir).open("velmont2")->keys().empty());
    EXPECT_TRUE(traces.empty());

    store->clear();  // nothing left to delete: still fine
    store->set("savedata", "again");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(FileStoreService(dir).open("velmont2")->get("savedata"), "again");

    auto never = service.open("EXTRA");  // never written
    never->set("isExtra", "true");
    // This store has no file to delete, and that is neither an error nor worth a trace line.
    never->clear();
    EXPECT_FALSE(never->has("isExtra"));
    EXPECT_TRUE(traces.empty());
}

TEST_F(FileStoreTest, NamesThatCannotBeFileNamesLiveInMemoryOnly) {
    // 64 characters is the longest name accepted; the same name with one more is in the refused
    // list below.
    const std::string longest(64, 'n');
    for (std::string good : {std::string("velmont2"), std::string("INSTALL"), std::string("a.b-c_D9"), longest}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(FileStoreService::isValidName(good));
        FileStoreService service(dir);
        auto store = service.open(good);
        store->set("k", "v");
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(fs::exists(service.pathOf(good)));
    }
    // The good names have created the folder. Removing it lets the check after the loop prove that
    // no bad name brought it back.
    fs::remove_all(dir);
    const std::vector<std::string> bad = {"",        ".hidden", "..",  "a/b",   "../escape", "a b",
                                          longest + "n", "caf\xc3\xa9", "tab\t", std::string("nul\0x", 5), "back\\slash"};
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        traces.clear();
        EXPECT_FALSE(FileStoreService::isValidName(name));
        FileStoreService service(dir);
        auto store = service.open(name);
        EXPECT_TRUE(traced("not a valid store name"));
        // A store that lives in memory is still shared by name while someone holds it.
        EXPECT_EQ(service.open(name), store);
        store->set("k", "v");
        EXPECT_EQ(store->get("k"), "v");
        // The value can be read back but won't outlive the store, so flush answers false instead
        // of pretending it was saved.
        EXPECT_FALSE(store->flush());
        store->clear();
        EXPECT_FALSE(store->has("k"));
    }
    EXPECT_FALSE(fs::exists(dir)) << "nothing was written for a bad name";
    // "../escape" joined to the data folder would end up here, one level above it.
    EXPECT_FALSE(fs::exists(root / "escape.store"));
}

TEST_F(FileStoreTest, TheDefaultDirectoryFollowsXdgThenHome) {
    // Copies the value, because the pointer from getenv may stop being valid once the environment
    // is changed. An unset variable gives nullopt, which keeps it apart from one set to an empty
    // string.
    auto saved = [](const char* n) -> std::optional<std::string> {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            ::setenv(n, v->c_str(), 1);
        else
            ::unsetenv(n);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(FileStoreService::defaultDirectory(), fs::path("/data/xdg/doctors-house"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is passed over as if it were unset, so the result is the same as in
    // the next check, where it really is.
    EXPECT_EQ(FileStoreService::defaultDirectory(), fs::path("/home/player/.local/share/doctors-house"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileStoreService::defaultDirectory(), fs::path("/home/player/.local/share/doctors-house"));
    // The checks above are EXPECTs, which carry on after a failure, so the player's environment is
    // restored for later tests in either case.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);

    // The directory, nested as deep as it is, is made by the first flush.
    FileStoreService service(root / "a" / "b" / "doctors-house");
    auto store = service.open("velmont2");
    store->set("savedata", "x");
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(fs::is_regular_file(root / "a" / "b" / "doctors-house" / "velmont2.store"));
}

TEST(MemoryStoreService, BehavesLikeFilesWithoutTouchingThem) {
    eng::MemoryStoreService service;
    {
        auto store = service.open("velmont2");
        EXPECT_EQ(service.open("velmont2"), store);
        store->set("savedata", "&a=1");
        EXPECT_TRUE(store->flush());
        store->set("savedata", "&a=2");  // never flushed
        auto extra = service.open("EXTRA");
        extra->set("isExtra", "true");  // never flushed
    }
    // Both stores lost their last reference at the end of the block, so these are new ones, filled
    // from the last flush: "&a=1" is back and "&a=2" is gone. EXTRA was never flushed and starts
    // empty.
    EXPECT_EQ(service.open("velmont2")->get("savedata"), "&a=1");
    EXPECT_FALSE(service.open("EXTRA")->has("isExtra"));

    auto store = service.open("velmont2");
    service.failFlushes(true);
    store->set("savedata", "&a=3");
    EXPECT_FALSE(store->flush());
    // A failed flush leaves the earlier flushed copy as it was, as a failed write leaves the
    // earlier file.
    EXPECT_EQ(service.flushed("velmont2")->at("savedata"), "&a=1");
    service.failFlushes(false);

    store->clear();
    EXPECT_FALSE(store->has("savedata"));
    // Clearing removes the flushed copy without a flush, and the answer is no copy at all, not an
    // empty one, matching a deleted file.
    EXPECT_EQ(service.flushed("velmont2"), std::nullopt);
    // Without dropping this reference, open would answer the same live store and show nothing
    // about what was kept.
    store.reset();
    EXPECT_TRUE(service.open("velmont2")->keys().empty());
}

}  // namespace

// One copy of the game per data folder: the second reads what the first saved but writes and
// deletes nothing, so the first copy's saves stay whole.
TEST_F(FileStoreTest, ASecondCopyOnTheSameFolderReadsButNeverWrites) {
    writeBaseline();
    const std::string before = readAll(FileStoreService(dir).pathOf("velmont2"));
    FileStoreService first(dir);
    std::string why;
    ASSERT_TRUE(first.lock(&why)) << why;
    // Both services run in one process, so the lock has to separate one service from another, not
    // just one process from another. The first must stay alive while the second tries.
    FileStoreService second(dir);
    EXPECT_FALSE(second.lock(&why));
    EXPECT_NE(why.find("another copy"), std::string::npos) << why;
    EXPECT_FALSE(second.writable());
    auto theirs = second.open("velmont2");
    EXPECT_EQ(theirs->get("other"), "value");
    theirs->set("other", "second");
    EXPECT_FALSE(theirs->flush());
    theirs->clear();
    // Covers both attempts: the flush did not change the file, and the clear, which empties the
    // second copy's memory, did not delete it.
    EXPECT_EQ(readAll(first.pathOf("velmont2")), before);
    auto mine = first.open("velmont2");
    mine->set("other", "first");
    EXPECT_TRUE(mine->flush());
}

// Folders that cannot hold saves are found when the game starts, not at its first save.
TEST_F(FileStoreTest, AFolderThatCannotBeWrittenIsRefusedByTheLock) {
    fs::create_directories(root / "file");
    writeAll(root / "plain", "x");
    // Three ways for a folder to be impossible: a place where the system lets no folder be made,
    // an empty path, and a path that runs through a regular file.
    for (const fs::path& bad : {fs::path("/proc/nope"), fs::path(), root / "plain" / "sub"}) {
        SCOPED_TRACE(bad.string());
        FileStoreService service(bad);
        std::string why;
        EXPECT_FALSE(service.lock(&why));
        EXPECT_FALSE(why.empty());
        auto s = service.open("velmont2");
        s->set("savedata", "&x=1&items=&saveditems=");
        // The service can still be used after the refused lock: stores open and take values, and
        // the failure shows again at the flush.
        EXPECT_FALSE(s->flush());
    }
}

// A named pipe (or any special file) where a store or its temporary file should be neither
// blocks the game nor takes its data.
TEST_F(FileStoreTest, ANamedPipeInPlaceOfAStoreFileDoesNotBlock) {
    FileStoreService service(dir);
    // Made by hand, because a pipe needs an existing folder and no flush has created one yet.
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo(service.pathOf("velmont2").c_str(), 0644), 0);
    // Opening a pipe for writing normally waits for a reader, so a leftover pipe under the
    // temporary name could hang the flush just as the other could hang the open.
    ASSERT_EQ(::mkfifo(service.tempPathOf("velmont2").c_str(), 0644), 0);
    auto store = service.open("velmont2");  // would wait for a writer forever with a blocking open
    EXPECT_TRUE(store->keys().empty());
    EXPECT_TRUE(traced("not a regular file"));
    store->set("savedata", "&x=1&items=&saveditems=");
    EXPECT_TRUE(store->flush());  // the pipe is replaced by the store file
    EXPECT_TRUE(fs::is_regular_file(service.pathOf("velmont2")));
    EXPECT_EQ(FileStoreService(dir).open("velmont2")->get("savedata"), "&x=1&items=&saveditems=");
}

namespace {

// A store file that cannot be read is moved aside whole, under a name never taken before, and
// the store starts empty; nothing is followed, copied or overwritten.
TEST_F(FileStoreTest, AStoreThatCannotBeReadIsMovedAsideNeverOverwritten) {
    const fs::path outside = root / "system-file";
    writeAll(outside, "not ours");
    struct Case {
        const char* label;
        // Puts the obstacle at the given path, which has to be free: neither a link nor a pipe can
        // be created over an existing file. The last line of the loop sees to that.
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"a link to a file elsewhere", [&](const fs::path& p) { fs::create_symlink(outside, p); }, "symbolic link"},
        {"larger than a store may be",
         [](const fs::path& p) {
             writeAll(p, "doctors-house store 1\n");
             fs::resize_file(p, FileStoreService::kMaxFileBytes + 1);
         },
         "larger than"},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    };
    FileStoreService service(dir);
    fs::create_directories(dir);
    const fs::path path = service.pathOf("velmont2");
    // An earlier unreadable file is already aside: it is never replaced.
    writeAll(dir / "velmont2.store.unreadable", "the first one");
    // Counts the names already taken. The plain "unreadable" name is in use, so the increment in
    // the loop gives -2 for the link, -3 for the large file and -4 for the pipe.
    int n = 1;
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(path);
        traces.clear();
        // The service is a temporary that ends with this statement, yet the store is still flushed
        // below, so a store must not depend on the service that opened it.
        auto store = FileStoreService(dir).open("velmont2");
        EXPECT_TRUE(store->keys().empty());
        EXPECT_TRUE(traced(c.why));
        const fs::path aside = dir / ("velmont2.store.unreadable-" + std::to_string(++n));
        // symlink_status looks at the link itself. A plain exists would follow it and answer for
        // the file outside.
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << "moved to " << aside;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        store->set("savedata", "fresh");
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        fs::remove(path);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "velmont2.store.unreadable-2"));
    // The full size shows that the large file was moved whole, one byte over the limit, and not
    // shortened to fit.
    EXPECT_EQ(fs::file_size(dir / "velmont2.store.unreadable-3"), FileStoreService::kMaxFileBytes + 1);
    EXPECT_EQ(readAll(dir / "velmont2.store.unreadable"), "the first one");
    EXPECT_EQ(readAll(outside), "not ours");
    EXPECT_FALSE(fs::exists(dir / "velmont2.store.damaged")) << "nothing of the link's target is copied";
}

// What could not be read back is not written: one bound for both.
TEST_F(FileStoreTest, AStoreLargerThanCanBeReadIsNotWritten) {
    const std::string baseline = writeBaseline();
    FileStoreService service(dir);
    auto store = service.open("velmont2");
    // The value alone takes up the whole limit, so the first line, the key and the closing line
    // push the file over it.
    store->set("savedata", std::string(FileStoreService::kMaxFileBytes, 'x'));
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(traced("a store may hold"));
    EXPECT_EQ(readAll(service.pathOf("velmont2")), baseline);
}

// The lock is the folder's own: deleting every file in it lets no second copy write.
TEST_F(FileStoreTest, TheLockHoldsWhenTheFilesInTheFolderAreDeleted) {
    writeBaseline();
    FileStoreService first(dir);
    std::string why;
    ASSERT_TRUE(first.lock(&why)) << why;
    // Whatever the lock may have put in the folder goes as well, so the second attempt can't be
    // stopped by a file found there.
    for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    FileStoreService second(dir);
    EXPECT_FALSE(second.lock(&why));
    EXPECT_NE(why.find("another copy"), std::string::npos) << why;
    auto theirs = second.open("velmont2");
    theirs->set("savedata", "second");
    EXPECT_FALSE(theirs->flush());
    // The deleted store has not come back: the second copy's flush was refused, and the first has
    // written nothing since.
    EXPECT_FALSE(fs::exists(first.pathOf("velmont2")));
}

// A full disk is found by the lock's probe (an empty file would need no block), yet the folder
// stays the game's: saves fail until there is space, then succeed.
TEST_F(FileStoreTest, AFullDiskIsFoundAtTheLockAndSavesResumeWithSpace) {
    fs::create_directories(dir);
    // Mounting needs privileges that ordinary test runs lack, so the test is skipped then, not
    // failed. GTEST_SKIP returns from the test at once.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small filesystem cannot be mounted here (" << std::strerror(errno)
                     << "); the full-disk case needs root or CAP_SYS_ADMIN";
    // Unmounts however the test ends, and before TearDown deletes the folder. It is declared ahead
    // of the service, so it is destroyed after it; the detaching form also works while something
    // in the folder is still open.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir};
    // Written after the mount, so the baseline sits on the small filesystem and not in the folder
    // hidden beneath it.
    const std::string baseline = writeBaseline();
    {
        int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        // One byte at a time uses up the space to the end, where a larger write could fail with
        // some room left. The loop stops at the first write that stores nothing.
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }
    FileStoreService service(dir);
    std::string why;
    // A full disk can pass, so the lock still succeeds and the problem is only traced, unlike a
    // folder that can't be written at all.
    EXPECT_TRUE(service.lock(&why)) << why;
    EXPECT_TRUE(traced("the disk is full"));
    auto store = service.open("velmont2");
    store->set("savedata", "later");
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(readAll(service.pathOf("velmont2")), baseline);
    fs::remove(dir / "filler");
    // The same live store is flushed again: it kept "later" through the failure, and needs neither
    // a new set nor a new lock once the filler is gone.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(FileStoreService(dir).open("velmont2")->get("savedata"), "later");
}

}  // namespace
