// The game program killed while it saves: it walks between two rooms, saving at every switch,
// and is killed at a random moment, again and again. After every kill the next start
// continues from a save that loads. And a second copy on the same data folder leaves the
// first one's saves alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SaveCrash : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("dh-crash-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path steps(const std::string& name, const std::string& text) {
        auto p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Starts the program on the data folder; its output goes to a file.
    pid_t start(const fs::path& script, const fs::path& out) { return startIn(dir / "data", script, out); }
    static pid_t startIn(const fs::path& dataDir, const fs::path& script, const fs::path& out) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::string data = dataDir.string(), s = script.string();
            ::execl(DH_PROGRAM, DH_PROGRAM, "--headless", "--data", data.c_str(), "--script", s.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    static int finish(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A run of the program to its end: its exit code and its output.
    std::pair<int, std::string> play(const fs::path& script) { return playIn(dir / "data", script, dir / "check.out"); }
    static std::pair<int, std::string> playIn(const fs::path& dataDir, const fs::path& script, const fs::path& out) {
        int rc = finish(startIn(dataDir, script, out));
        return {rc, read(out)};
    }

    static std::string walk(const char* begin, int switches) {
        std::string s = std::string("idle\ntap enBtn\nidle\ntap ") + begin + "\nidle\n";
        if (std::string(begin) == "newbtn") s += "tap skipBtn\nidle\n";  // the letter read
        for (int i = 0; i < switches; ++i) s += "tap bg/btn01\nidle\n";
        return s;
    }
};

TEST_F(SaveCrash, EveryKillDuringSavesLeavesASaveThatContinues) {
    // Four data folders side by side, each with its own game begun and saved once, then
    // continued and walked by every killed run: the kills run in parallel.
    constexpr int kFolders = 4, kKillsEach = 75;
    struct Folder {
        fs::path data;
        int killedWhileRunning = 0, fromPrevious = 0;
        std::string failure;
    };
    std::vector<Folder> folders(kFolders);
    for (int f = 0; f < kFolders; ++f) {
        folders[f].data = dir / ("data" + std::to_string(f));
        fs::create_directories(folders[f].data);
        auto [rc, out] = playIn(folders[f].data, steps("begin.steps", walk("newbtn", 3)), dir / "begin.out");
        ASSERT_EQ(rc, 0) << out;
    }
    auto walker = steps("walk.steps", walk("continuebtn", 5000));
    auto check = steps("check.steps", "idle\ntap enBtn\nidle\ntap continuebtn\nidle\nscene\n");
    std::vector<std::thread> threads;
    for (int f = 0; f < kFolders; ++f)
        threads.emplace_back([&, f] {
            Folder& folder = folders[f];
            std::mt19937 random(20261224 + f);
            std::uniform_int_distribution<int> delayUs(2000, 90000);
            const fs::path walkOut = dir / ("walk" + std::to_string(f) + ".out");
            const fs::path checkOut = dir / ("check" + std::to_string(f) + ".out");
            for (int i = 0; i < kKillsEach && folder.failure.empty(); ++i) {
                pid_t pid = startIn(folder.data, walker, walkOut);
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
                ::kill(pid, SIGKILL);
                if (finish(pid) == 128 + SIGKILL) ++folder.killedWhileRunning;
                auto [checkRc, out] = playIn(folder.data, check, checkOut);
                bool inRoom = out.find("scene: House01") != std::string::npos ||
                              out.find("scene: House13") != std::string::npos;
                if (checkRc != 0 || !inRoom || out.find("cannot be continued") != std::string::npos)
                    folder.failure = "after kill " + std::to_string(i + 1) + " in " + folder.data.string() + ":\n" + out;
                if (out.find("from the previous save") != std::string::npos) ++folder.fromPrevious;
            }
        });
    for (auto& t : threads) t.join();
    int killedWhileRunning = 0, fromPrevious = 0;
    for (auto& f : folders) {
        EXPECT_EQ(f.failure, "");
        killedWhileRunning += f.killedWhileRunning;
        fromPrevious += f.fromPrevious;
    }
    constexpr int kKills = kFolders * kKillsEach;
    // Most kills must land while the game runs, or the test shows nothing.
    EXPECT_GT(killedWhileRunning, kKills * 9 / 10);
    std::printf("%d kills, %d of them while the game ran; %d continued from the previous save\n", kKills,
                killedWhileRunning, fromPrevious);
    RecordProperty("kills", kKills);
    RecordProperty("killedWhileRunning", killedWhileRunning);
}

TEST_F(SaveCrash, ASecondCopyOnTheSameFolderSaysSoAndLeavesTheSavesAlone) {
    ASSERT_EQ(play(steps("begin.steps", walk("newbtn", 3))).first, 0);
    const std::string before = read(dir / "data" / "velmont2.store");
    // The first copy holds the folder while it waits for the rest of its script on a pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t first = ::fork();
    if (first == 0) {
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[1]);
        int fd = ::open((dir / "first.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::string data = (dir / "data").string();
        ::execl(DH_PROGRAM, DH_PROGRAM, "--headless", "--data", data.c_str(), "--script", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    // Wait until the first copy has its data folder open (it locks it at once), without ever
    // taking the lock here, which would race the first copy for it.
    bool held = false;
    const fs::path data = fs::canonical(dir / "data");
    for (int i = 0; i < 400 && !held; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::error_code ec;
        for (auto& fd : fs::directory_iterator("/proc/" + std::to_string(first) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec) == data) held = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(held);
    auto [rc, out] = play(steps("second.steps", walk("continuebtn", 6)));
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("another copy of the game is using it"), std::string::npos) << out;
    EXPECT_EQ(read(dir / "data" / "velmont2.store"), before);
    ASSERT_EQ(::write(pipeFds[1], "idle\n", 5), 5);
    ::close(pipeFds[1]);
    EXPECT_EQ(finish(first), 0) << read(dir / "first.out");
}

// A full disk: the player is told once, quietly, that the game cannot be saved; the save
// already on disk stays as it was, and once there is space again the game saves.
TEST_F(SaveCrash, AFullDiskIsToldOnceAndTheSaveOnDiskIsKept) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a small filesystem cannot be mounted here (" << std::strerror(errno)
                     << "); the full-disk case needs root or CAP_SYS_ADMIN";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path data = disk / "data";
    fs::create_directories(data);
    auto [rc, out] = playIn(data, steps("begin.steps", walk("newbtn", 3)), dir / "begin.out");
    ASSERT_EQ(rc, 0) << out;
    const std::string saved = read(data / "velmont2.store");
    ASSERT_NE(saved.find("House"), std::string::npos);

    // Every block taken.
    {
        int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }
    auto walkOn = steps("full.steps",
                        "idle\ntap enBtn\nidle\ntap continuebtn\nsubtitle\nframes 12\nsubtitle\nidle\nsubtitle\ntap bg/btn01\nsubtitle\nidle\n"
                        "tap bg/btn01\nsubtitle\nidle\n");
    std::tie(rc, out) = playIn(data, walkOn, dir / "full.out");
    EXPECT_EQ(rc, 0) << out;
    const std::string line = "subtitle: \"The game cannot be saved right now.\"";
    size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << out;
    // Shown at the first failed save (entering the room); once it is gone, the saves that fail
    // at the next scene changes say nothing more.
    size_t gone = out.find("subtitle: \"\"", first);
    ASSERT_NE(gone, std::string::npos) << out;
    EXPECT_EQ(out.find(line, gone), std::string::npos) << "told twice:\n" << out;
    EXPECT_NE(out.find("the disk is full"), std::string::npos) << out;
    EXPECT_EQ(read(data / "velmont2.store"), saved);

    fs::remove(disk / "filler");
    std::tie(rc, out) = playIn(data, walkOn, dir / "space.out");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find(line), std::string::npos) << out;
    EXPECT_NE(read(data / "velmont2.store"), saved);
}

TEST_F(SaveCrash, AFolderThatCannotBeWrittenIsSaidAtStartAndTheGamePlaysUnsaved) {
    auto script = steps("walk.steps", walk("newbtn", 2) + "scene House01\n");
    for (const char* data : {"/proc/nope", ""}) {
        SCOPED_TRACE(data);
        auto out = dir / "out.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::string s = script.string();
            ::execl(DH_PROGRAM, DH_PROGRAM, "--headless", "--data", data, "--script", s.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        EXPECT_EQ(finish(pid), 0) << read(out);
        EXPECT_NE(read(out).find("this game will not be saved"), std::string::npos) << read(out);
    }
}

}  // namespace
