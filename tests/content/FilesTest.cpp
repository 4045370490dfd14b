// The clip library reads its content through the files service: a content set held in memory
// loads and draws, and a file that is missing or cannot be read is refused under its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "ContentTestSupport.h"
#include "engine/backends/desktop/FolderFiles.h"
#include "engine/content/ClipLibrary.h"
#include "engine/content/ContentCheck.h"
#include "engine/services/Files.h"
#include "render/RenderFixture.h"

using namespace eng;
using contenttest::TraceCatcher;

namespace {

// A room picture with a red door on a blue wall, and a clip placing only the door.
const char* kRoomSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">
  <rect id="wall" width="600" height="400" fill="#0000ff"/>
  <rect id="door" x="100" y="50" width="40" height="80" fill="#ff0000"/>
</svg>)";
const char* kDoorClip = R"(<clip name="Door"><child name="door" kind="art" art="room/room.svg#door"/></clip>)";

std::shared_ptr<MemoryFiles> smallContent() {
    return std::make_shared<MemoryFiles>(std::map<std::string, std::string>{
        {"clips/Door.xml", kDoorClip},
        {"art/room/room.svg", kRoomSvg},
    });
}

bool mentions(const std::vector<ContentProblem>& problems, std::string_view file, std::string_view words) {
    for (auto& p : problems)
        if (p.file == file && p.message.find(words) != std::string::npos) return true;
    return false;
}

}  // namespace

class MemoryContentDraws : public rt::RenderTest {};

TEST_F(MemoryContentDraws, AnElementOfAnSvgHeldInMemoryIsDrawnWhereTheRoomHasIt) {
    ClipLibrary lib;
    ASSERT_TRUE(lib.load(smallContent())) << lib.problems().front().where() << ": " << lib.problems().front().message;
    EXPECT_EQ(lib.artPaths(), std::vector<std::string>{"room/room.svg"});
    stage->addChild(lib.create("Door"));
    frame();
    EXPECT_RGB_NEAR(at(101, 51), 255, 0, 0, 8);    // the door, where the room draws it
    EXPECT_RGB_NEAR(at(138, 128), 255, 0, 0, 8);
    EXPECT_RGB_NEAR(at(98, 60), 0, 0, 0, 8);       // the wall is another element: not drawn
    EXPECT_RGB_NEAR(at(300, 200), 0, 0, 0, 8);
    EXPECT_FALSE(traced("cannot"));
}

// What the library says when the files service refuses a clip file or an art file.
TEST(FilesService, AMissingOrUnreadableFileIsRefusedUnderItsPath) {
    struct Case {
        const char* what;
        void (*spoil)(MemoryFiles&);
        const char* file;   // the problem's file
        const char* words;  // in its message
    };
    const Case cases[] = {
        {"art missing", [](MemoryFiles& f) { f.put("clips/Door.xml", R"(<clip name="Door"><child kind="art" art="room/no.svg"/></clip>)"); },
         "clips/Door.xml", "art \"room/no.svg\" not found under art/"},
        {"art unreadable", [](MemoryFiles& f) { f.putUnreadable("art/room/room.svg", "permission denied"); },
         "clips/Door.xml", "art \"room/room.svg\" cannot be read (permission denied)"},
        {"clip unreadable", [](MemoryFiles& f) { f.putUnreadable("clips/Door.xml", "an I/O error"); },
         "clips/Door.xml", "cannot be read (an I/O error); file skipped"},
        {"no clips folder", [](MemoryFiles& f) { f = MemoryFiles(std::map<std::string, std::string>{{"art/room/room.svg", kRoomSvg}}); },
         "clips", "no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto files = smallContent();
        c.spoil(*files);
        TraceCatcher traces;
        ClipLibrary lib;
        EXPECT_FALSE(lib.load(files));
        EXPECT_TRUE(mentions(lib.problems(), c.file, c.words));
        EXPECT_TRUE(traces.saw(c.file, c.words));
        EXPECT_NE(lib.create("Door"), nullptr);  // the player still gets something to show
    }
}

// Both backends answer the same for the same content; paths cannot leave the content folder.
TEST(FilesService, DiskAndMemoryAnswerAlikeAndRefuseTheSamePaths) {
    auto dir = std::filesystem::temp_directory_path() / ("files-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "clips" / "rooms");
    std::ofstream(dir / "clips" / "rooms" / "A.xml") << "<clip name=\"A\"/>";
    std::ofstream(dir / "clips" / "B.xml") << "<clip name=\"B\"/>";
    std::ofstream(dir / "secret.txt") << "x";
    MemoryFiles memory(std::map<std::string, std::string>{{"clips/rooms/A.xml", "<clip name=\"A\"/>"}, {"clips/B.xml", "<clip name=\"B\"/>"},
                        {"secret.txt", "x"}});
    FolderFiles disk((dir / "clips").string());  // rooted one level down: secret.txt lies outside

    MemoryFiles memoryClips(std::map<std::string, std::string>{{"rooms/A.xml", "<clip name=\"A\"/>"}, {"B.xml", "<clip name=\"B\"/>"}});
    for (const Files* f : {static_cast<const Files*>(&disk), static_cast<const Files*>(&memoryClips)}) {
        auto top = f->list("");
        ASSERT_TRUE(top.ok()) << top.error();
        EXPECT_EQ(top.entries, (std::vector<FolderEntry>{{"B.xml", false}, {"rooms", true}}));
        EXPECT_EQ(f->read("rooms/A.xml").bytes, "<clip name=\"A\"/>");
        EXPECT_EQ(f->read("rooms").status, FileStatus::Unreadable);
        EXPECT_EQ(f->read("rooms/C.xml").error(), "rooms/C.xml: not found");
        EXPECT_EQ(f->list("nowhere").status, FileStatus::NotFound);
        for (const char* bad : {"../secret.txt", "/etc/passwd", "rooms/../../secret.txt", "rooms//A.xml", "./B.xml",
                                "rooms\\A.xml", ""})
            EXPECT_EQ(f->read(bad).status, FileStatus::BadPath) << bad;
    }
    ClipLibrary fromDisk, fromMemory;
    EXPECT_TRUE(fromDisk.load(std::make_shared<FolderFiles>(dir.string())));
    EXPECT_TRUE(fromMemory.load(std::make_shared<MemoryFiles>(memory)));
    EXPECT_EQ(fromDisk.names(), fromMemory.names());
    EXPECT_EQ(fromDisk.names(), (std::vector<std::string>{"A", "B"}));
    std::filesystem::remove_all(dir);
}

// What is not a regular file of a sensible size is refused under its path with its reason, at
// once: nothing blocks on a pipe or reads a device without end.
TEST(FilesService, OnlyRegularFilesOfBoundedSizeAreRead) {
    auto dir = std::filesystem::temp_directory_path() / ("files-special-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "art");
    std::ofstream(dir / "art" / "ok.svg") << "<svg/>";
    ASSERT_EQ(::mkfifo((dir / "art" / "pipe.svg").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "art" / "zero.svg");
    std::filesystem::create_symlink("ok.svg", dir / "art" / "link.svg");
    std::filesystem::resize_file((std::ofstream(dir / "art" / "huge.svg"), dir / "art" / "huge.svg"),
                                 FolderFiles::kMaxFileBytes + 1);
    std::filesystem::resize_file((std::ofstream(dir / "art" / "edge.svg"), dir / "art" / "edge.svg"),
                                 FolderFiles::kMaxFileBytes);
    FolderFiles files(dir.string());
    struct Case {
        const char* path;
        FileStatus status;
        const char* why;
    } cases[] = {
        {"art/ok.svg", FileStatus::Ok, ""},
        {"art/link.svg", FileStatus::Ok, ""},
        {"art/edge.svg", FileStatus::Ok, ""},
        {"art/pipe.svg", FileStatus::Unreadable, "cannot be read (it is a named pipe)"},
        {"art/zero.svg", FileStatus::Unreadable, "cannot be read (it is a character device)"},
        {"art/huge.svg", FileStatus::Unreadable, "it is 4194305 bytes, more than the 4194304"},
        {"art", FileStatus::Unreadable, "cannot be read (it is a folder)"},
        {"art/none.svg", FileStatus::NotFound, "not found"},
        {"art/ok.svg/more", FileStatus::NotFound, "not found"},
    };
    for (auto& c : cases) {
        FileData d = files.read(c.path);
        EXPECT_EQ(d.status, c.status) << c.path << ": " << d.why;
        EXPECT_NE(d.error().find(std::string(c.path) + ": " ), std::string::npos) << d.error();
        EXPECT_NE(d.why.find(c.why), std::string::npos) << c.path << ": " << d.why;
    }
    EXPECT_EQ(files.read("art/ok.svg").bytes, "<svg/>");
    std::filesystem::remove_all(dir);
}

// A content check runs on files held in memory as it does on the content folder.
TEST(FilesService, ContentCheckReadsItsContractsThroughTheFiles) {
    auto files = smallContent();
    CheckReport missing = checkContentFiles(files);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.violations.back().clip, "contracts.xml");
    EXPECT_NE(missing.violations.back().rule.find("not found"), std::string::npos);
    files->put("contracts.xml", "<contracts/>");
    EXPECT_TRUE(checkContentFiles(files).ok()) << checkContentFiles(files).summary();
}
