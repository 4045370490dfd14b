// `cmake --install` into a fresh prefix gives a desktop program: the menu entry, the icon at
// the usual sizes, the content, and a program that plays from there, with its content taken
// from the prefix and not from the source tree.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int rc = -1;
    std::string out;
};

Outcome shell(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Install, GivesADesktopProgramThatPlaysFromItsPrefix) {
    fs::path prefix = fs::temp_directory_path() / ("dh-install-" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    Outcome inst = shell(std::string("'") + DH_CMAKE + "' --install '" + DH_BUILD_DIR + "' --prefix '" +
                         prefix.string() + "'");
    ASSERT_EQ(inst.rc, 0) << inst.out;

    fs::path share = prefix / "share";
    std::string entry = read(share / "applications" / "doctors-house.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]"), std::string::npos);
    EXPECT_NE(entry.find("Type=Application"), std::string::npos);
    EXPECT_NE(entry.find("Name=Doctor's House"), std::string::npos);
    EXPECT_NE(entry.find("Name[zh_CN]=医生的房子"), std::string::npos);
    EXPECT_NE(entry.find("Exec=" + (prefix / "bin" / "doctors-house").string()), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=doctors-house"), std::string::npos);
    EXPECT_NE(entry.find("Categories=Game;"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/scalable/apps/doctors-house.svg"));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        fs::path png = share / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                       "doctors-house.png";
        std::string bytes = read(png);
        ASSERT_GT(bytes.size(), 24u) << png;
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << png;
        // The width and height in the PNG header, big-endian.
        auto be = [&](size_t at) {
            return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
                   (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
        };
        EXPECT_EQ(be(16), uint32_t(size)) << png;
        EXPECT_EQ(be(20), uint32_t(size)) << png;
    }
    fs::path content = share / "doctors-house" / "content";
    EXPECT_TRUE(fs::is_regular_file(content / "clips" / "AssetLoadScene.xml"));
    EXPECT_TRUE(fs::is_regular_file(content / "text" / "labels.xml"));
    EXPECT_TRUE(fs::is_regular_file(share / "doctors-house" / "doctors-house.svg"));

    // The installed program plays headless from the prefix: the loader, a screenshot.
    fs::path steps = prefix / "test.steps";
    std::ofstream(steps) << "idle\nfind enBtn\nscreenshot start\n";
    std::string run = "env -u DH_CONTENT_DIR '" + (prefix / "bin" / "doctors-house").string() +
                      "' --headless --out '" + (prefix / "out").string() + "' --script '" + steps.string() + "'";
    Outcome played = shell(run);
    EXPECT_EQ(played.rc, 0) << played.out;
    EXPECT_EQ(read(prefix / "out" / "start.png").substr(1, 3), "PNG");
    // It carries the licence texts of what it is made with, and says where they are.
    Outcome licences = shell("env -u DH_CONTENT_DIR '" + (prefix / "bin" / "doctors-house").string() + "' --licenses");
    EXPECT_EQ(licences.rc, 0) << licences.out;
    for (const char* said : {"SDL2", "licence: zlib", "Open Sans", "WenQuanYi Micro Hei", "许可证：Apache-2.0"})
        EXPECT_NE(licences.out.find(said), std::string::npos) << said << "\n" << licences.out;
    for (const char* file : {"licenses/SDL2.txt", "licenses/LGPL-2.1.txt", "fonts/OpenSans-copyright.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(content / file)) << file;
        EXPECT_NE(licences.out.find((content / file).string()), std::string::npos) << file;
    }
    EXPECT_EQ(licences.out.find("(missing)"), std::string::npos) << licences.out;

    // Its clips are the prefix's: without them it finds no loader, though the source tree is
    // still there.
    fs::rename(content / "clips", prefix / "clips-away");
    Outcome without = shell(run);
    EXPECT_NE(without.rc, 0) << without.out;
    fs::remove_all(prefix);
}

}  // namespace
