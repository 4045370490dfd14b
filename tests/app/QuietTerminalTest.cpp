// The game started in a window from a terminal: the terminal shows only what the player must
// know, the trace goes to the log in the data folder, and --verbose puts it on the terminal too.
// The window opens on SDL's dummy video driver; ALSA, with no sound card to find, complains as
// it does on a machine without sound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& args) {
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa " + std::string(DH_PROGRAM) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "(popen failed)";
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(QuietTerminal, TheTraceGoesToTheLogAndOnlyWhatThePlayerMustKnowToTheTerminal) {
#ifndef DH_HAVE_SDL
    GTEST_SKIP() << "built without a window";
#endif
    const auto dir = std::filesystem::temp_directory_path() / ("dh-quiet-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string data = "--data '" + dir.string() + "' --frames 12";
    const auto log = dir / "doctors-house.log";

    EXPECT_EQ(run(data), "");
    const std::string first = readFile(log);
    EXPECT_NE(first.find("== doctors-house started"), std::string::npos);
    EXPECT_NE(first.find("[adverts] "), std::string::npos) << first;

    const std::string verbose = run(data + " --verbose");
    EXPECT_NE(verbose.find("[adverts] "), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("ALSA lib"), std::string::npos) << "ALSA's own lines come through the trace";
    EXPECT_GT(readFile(log).size(), first.size());  // each run adds to the log

    // Another copy holds the folder: that is said, and nothing else.
    int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string second = run(data);
    ::close(held);
    EXPECT_NE(second.find("another copy of the game is using it"), std::string::npos) << second;
    EXPECT_EQ(second.find('\n'), second.size() - 1) << second;  // one line

    std::filesystem::remove_all(dir);
}

}  // namespace
