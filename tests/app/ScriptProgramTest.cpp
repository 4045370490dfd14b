// The game program played headless from a script, as a user runs it: hostile scripts and
// command lines are refused with their reason and a non-zero exit, and the steps that read
// and set the game answer what the game holds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The exit code starts at -1, so a program that could not be started matches no expected code.
struct Outcome {
    int rc = -1;
    std::string out;  // standard output and error together
};

// Makes one shell word of any text. Nothing is special inside single quotes except the quote
// itself, so each one closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The arguments reach the shell as they stand, so a caller must quote paths itself. This also lets
// a test write "" to pass an empty argument.
Outcome program(const std::string& args) {
    Outcome r;
    std::string cmd = std::string(DH_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the end and returns a wait status, not an exit code. Death by a signal
    // becomes 128 plus its number, so a segmentation fault (11) gives 139 and cannot pass for the
    // refusals 1 and 2.
    int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

class ScriptProgram : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("dh-script-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the program opens it. Output goes below the test's folder, so TearDown removes
    // it too.
    Outcome script(const std::string& text) {
        auto path = dir / "test.steps";
        std::ofstream(path, std::ios::binary) << text;
        return program("--headless --out " + quote((dir / "out").string()) + " --script " + quote(path.string()));
    }
};

// Each of these once ran without end, was undefined behaviour, or passed with exit 0.
TEST_F(ScriptProgram, HostileScriptsFailWithTheirReasonAndLine) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"frames 2147483647\n", "out of range (0 to 100000)"},
        {"ms 1e300\n", "out of range"},
        {"ms inf\n", "out of range"},
        {"frames 1e300\n", "is not a whole number"},
        {"idle nan\n", "is not a whole number"},
        {"frames -3\n", "out of range"},
        {"fps 0\n", "out of range (0.001 to 1000)"},
        {"say nokey en\n", "no room line \"nokey\""},
        {"say door_lock fr\n", "\"fr\" is not one of cn, en"},
        {"flags nosuchflag\n", "no field \"nosuchflag\""},
        {"flags isHook isHoook\n", "no field \"isHoook\""},
        {"frames 2 3\n", "frames takes 1 argument, not 2"},
        {"key escape\n", "\"escape\" is not one of back, home, menu"},
        {"item nosuch en\n", "no item \"nosuch\""},
        {"item hook^nosuch\n", "no item \"hook^nosuch\""},
        {"label nosuch\n", "no label \"nosuch\""},
        {"sound nosuch\n", "no sound \"nosuch\" is registered (registered: application"},
        {"seed -1\n", "out of range (0 to 4294967295)"},
        {"newrecord now\n", "newrecord takes 0 arguments, not 1"},
        {"screenshot ../escape\n", "is not a plain file name"},
        {"scene House01\n", "expected House01"},
        {"echo fine\nframes 1\nframes x\n", "line 3: frames x"},
    };
    for (auto& c : cases) {
        Outcome r = script(c.script);
        EXPECT_EQ(r.rc, 1) << c.script << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.script << " said: " << r.out;
        EXPECT_NE(r.out.find("script stopped at line"), std::string::npos) << c.script << r.out;
    }
}

TEST_F(ScriptProgram, ScriptsThatCannotBeReadAndBadOptionsFail) {
    // The code is part of each case. Bad options, a folder and a missing file give 2, before
    // anything is played. /dev/zero can be opened, so it gives 1 for its first line; as it never
    // ends, the program must refuse it without reading to the end.
    struct Case {
        std::string args;
        int rc;
        const char* reason;
    } cases[] = {
        {"--headless --script " + quote(dir.string()), 2, "it is a folder"},
        {"--headless --script " + quote((dir / "none.steps").string()), 2, "No such file"},
        {"--headless --script /dev/zero", 1, "line 1 holds a NUL byte"},
        {"--script x.steps", 2, "--script plays headless: add --headless"},
        {"--headless --frames abc", 2, "--frames needs a whole number"},
        {"--headless --frames 1e3", 2, "--frames needs a whole number"},
        {"--headless --script", 2, "--script needs a value"},
        {"--headless --out \"\"", 2, "--out needs a value, not an empty one"},
        {"--headless --headless", 2, "given twice"},
        {"--window", 2, "unknown option --window"},
    };
    for (auto& c : cases) {
        // Calls the program directly, because script() would add its own --headless, --out and
        // --script to the options under test.
        Outcome r = program(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << " said: " << r.out;
    }
}

TEST_F(ScriptProgram, StepsReadTheGame) {
    Outcome r = script(
        "scene LoadScene\n"
        "find enBtn\n"
        "item hook en\n"
        "item hook cn\n"
        "item meat^wine en\n"
        "label cancle en\n"
        "flags language\n"  // not a progress field: the record's language is a fixed member
        "\n");
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("scene: LoadScene (placed at start-up)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("found enBtn: button \"enBtn\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("item hook (en): \"A hook\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("item hook (cn): \"一把铁钩\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("item meat^wine (en): \"Mixture of \"A steak\" and \"A bottle of strong wine\"\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("label cancle (en): \"Cancel\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 7"), std::string::npos) << r.out;
}

TEST_F(ScriptProgram, SoundsTheAudioLogTheSeedAndAFreshRecord) {
    // The order matters: the door sound is played before the log is cleared, and the second
    // audiolog must then find nothing. Each newrecord has its own seed 7 just before it, so both
    // start from the same random state.
    Outcome r = script(
        "ms 2500\n"  // past the master's fade in
        "sound application\n"
        "sound house\n"
        "say unlock_door\n"  // the door sound, at the master volume
        "audiolog clear\n"
        "audiolog\n"
        "seed 7\n"
        "newrecord\n"
        "seed 7\n"
        "newrecord\n"
        "flags pswdOnPaper isHook\n");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("sound application: own 1, applied 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sound house: own 0, applied 0 (under application)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("audio: load opendoor\naudio: play opendoor loops=0 volume=1\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("audio: (nothing)"), std::string::npos) << r.out;  // after the clear
    // The same seed makes the same record.
    auto first = r.out.find("record: fresh, paper password ");
    // Must stop the test here, since the position is used for arithmetic below and npos would make
    // it meaningless.
    ASSERT_NE(first, std::string::npos) << r.out;
    // The searched text is 30 characters long, so the password starts at first + 30; its six
    // characters are taken.
    std::string pswd = r.out.substr(first + 30, 6);
    // Searching from first + 1 passes over the first record, which would otherwise match itself. A
    // hit here is the second newrecord with the same password.
    EXPECT_NE(r.out.find("record: fresh, paper password " + pswd, first + 1), std::string::npos) << r.out;
    // The flags step reads the record now in the game, so this ties the password that was
    // announced to the one that is stored.
    EXPECT_NE(r.out.find("pswdOnPaper = \"" + pswd + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("isHook = false"), std::string::npos) << r.out;
}

}  // namespace
