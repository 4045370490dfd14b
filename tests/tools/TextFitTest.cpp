// The text-fit check, run as CI runs it: on the game's own content, and on small content folders
// whose catalogues and boxes show each kind of failure.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"

namespace {

namespace fs = std::filesystem;

// Runs the text-fit command on a content folder and judges it by its exit code and what it prints.
// A Fixture builds a throwaway folder from the game's clips and fonts, a Case may replace one clip
// and adds its own texts, and textFit() runs the command there. The tests expect 0 when everything
// fits, 1 when a text fails and 2 when the folder has no catalogues. The catalogues have to be
// written before the run, since a new Fixture has none.
struct Outcome {
    int rc = -1;
    std::string out;
};

// Returns the exit code with standard output and standard error merged, in that one string. The
// code stays -1 if the command can't be started or doesn't exit normally, which matches none of
// the codes the tests expect.
Outcome textFit(const fs::path& folder) {
    Outcome r;
    std::string cmd = std::string(DH_TEXTFIT_EXE) + " '" + folder.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called only after the output has been read to its end: a command blocked on a full pipe
    // would never finish, and pclose() waits for it.
    int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Creates the folders on the way and replaces an existing file, which is how a case puts its own
// clip over the copied one. Binary mode keeps line ends and UTF-8 bytes as given.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The attributes are joined straight onto the key, so attrs must bring its own leading space. The
// texts sit in CDATA, where quotes and line breaks need no escaping.
std::string entry(const std::string& key, const std::string& cn, const std::string& en, const std::string& attrs = "") {
    return "<" + key + attrs + "><cn><![CDATA[" + cn + "]]></cn><en><![CDATA[" + en + "]]></en></" + key + ">";
}

// A content folder with the game's clips (one of them replaced when a case asks) and small
// catalogues: the case's own texts over a base that fits.
struct Fixture {
    fs::path root;
    Fixture() {
        // The process id and the counter together give each Fixture a folder of its own, even with
        // several test programs running.
        root = fs::temp_directory_path() / ("text-fit-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(root / "text");
        fs::copy(eng::ClipLibrary::contentDirectory() / "clips", root / "clips", fs::copy_options::recursive);
        fs::copy(eng::ClipLibrary::contentDirectory() / "fonts", root / "fonts", fs::copy_options::recursive);
    }
    ~Fixture() {
        // Takes the error of a failed removal so that nothing is thrown from the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Any argument may be empty. Items, labels and dialogue lines join base entries that fit, so a
    // failure comes from the case's own text; cutscene lines and books have no base and may be
    // absent altogether.
    void catalogues(const std::string& items, const std::string& labels, const std::string& dia,
                    const std::string& movie, const std::string& books) {
        write(root / "text/items.xml",
              "<items>" + entry("hook", "一把铁钩", "A hook", " use=\"true\"") +
                  entry("combine", "\"{a}\"和\"{b}\"的混合物", "Mixture of \"{a}\" and \"{b}\"", " use=\"true\" abandon=\"true\"") +
                  items + "</items>");
        write(root / "text/labels.xml", "<labels>" + entry("back", "返回", "Back") + labels + "</labels>");
        // Dialogue and cutscene lines share this one file, each in its own section.
        write(root / "text/subtitle.xml", "<subtitle><dia>" + entry("door_lock", "这扇门是锁着的", "This door is locked") +
                                              dia + "</dia><movie>" + movie + "</movie></subtitle>");
        write(root / "text/books.xml", "<books>" + books + "</books>");
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// The Chinese page is fixed and short, so only the English text varies from case to case.
std::string book(const std::string& en) {
    return "<diary><cn><text><![CDATA[一本日记]]></text></cn><en><text><![CDATA[" + en + "]]></text></en></diary>";
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TextFit, TheGameContentFits) {
    Outcome r = textFit(eng::ClipLibrary::contentDirectory());
    EXPECT_EQ(r.rc, 0) << r.out;
    // The leading space matters: without it, 10 failure(s) would match as well.
    EXPECT_NE(r.out.find(" 0 failure(s)"), std::string::npos) << r.out;
    // A run that placed no text at all would also have no failures, so that outcome is ruled out
    // here.
    EXPECT_EQ(r.out.find("texts checked in 0 placements"), std::string::npos) << r.out;
}

// One folder to check and what the command should say of it. The list of forbidden texts has a
// default, so a case without any can leave it off.
struct Case {
    const char* name;
    std::string clipFile, clip;  // a clip file replaced, when not empty
    std::string items, labels, dia, movie, books;
    int rc;
    std::vector<std::string> said;  // what the output must hold
    std::vector<std::string> notSaid = {};
};

TEST(TextFit, FailuresAndFits) {
    const std::string narrowPlate =
        "<clip name=\"titleText.panel\"><child name=\"tf\" kind=\"text\" x=\"-60\" y=\"-12\" width=\"120\" "
        "height=\"26\" size=\"17\" align=\"center\"/></clip>";
    // The field is 24 high with text of size 17: one line goes in, a second does not.
    const std::string lowPanel =
        "<clip name=\"AssetConfirmPanel\"><child name=\"tf\" kind=\"text\" x=\"-156\" y=\"-88\" width=\"312\" "
        "height=\"24\" size=\"17\" wrap=\"true\" multiline=\"true\"/></clip>";
    // A walkthrough three characters wide (its text is shown as written): a Chinese word breaks
    // inside and leaves its last character alone, an English line leaves its last word alone.
    const std::string narrowPage =
        "<clip name=\"AssetFeatureMovie\"><child name=\"contenttext\" kind=\"text\" width=\"56\" height=\"300\" "
        "size=\"16\" wrap=\"true\" multiline=\"true\"/></clip>";
    // Expected texts name the key, the language and the place, so a failure reported for the wrong
    // text doesn't count. The long diary page is 59 characters repeated 40 times, 2360 in all; it
    // must pass, and the forbidden text makes sure that it really ran over more than one sheet.
    const std::vector<Case> cases = {
        {"a short name fits the narrow plate", "titleText.panel.xml", narrowPlate, entry("cup", "纸杯", "A cup"), "", "", "",
         "", 0, {" 0 failure(s)"}},
        {"a long name overflows the narrow plate", "titleText.panel.xml", narrowPlate,
         entry("wire", "一卷电话线", "A bundle of telephone wire"), "", "", "", "", 1,
         {"wire [en] titleText:panel/tf: ", " wide in a field 120.0 wide"}},
        {"a question taller than a fixed box", "AssetConfirmPanel.xml", lowPanel, "", "",
         entry("confirm_exit", "你确认要退出游戏么？", "Are you sure you want to leave the house and quit the game now?"), "",
         "", 1, {"confirm_exit [en] AssetConfirmPanel:tf: 2 lines, "}},
        {"a question filled with the names it can take", "AssetConfirmPanel.xml", lowPanel,
         entry("lamp", "灯", "A lamp", " abandon=\"true\"") + entry("rope", "一根非常长非常长非常长非常长的绳子",
                                                                  "A very long and very heavy rope", " abandon=\"true\""),
         "", entry("confirm_abandon", "丢弃\"{a}\"？", "Abandon \"{a}\"?"), "", "", 1,
         {"confirm_abandon [en] AssetConfirmPanel:tf: 2 lines", "(with rope)"}},
        {"a private-use character in a label", "", "", "", entry("flip", "翻转\xee\x80\x80", "Flip"), "", "", "", 1,
         {"flip [cn] AssetTextLink:labelText: 1 character(s) no installed font can draw"}},
        // 鼠 is in every Chinese font but in no text of the game, so not in its fonts.
        {"a character the game's fonts lack", "", "", "", entry("mouse", "老鼠", "Mouse"), "", "", "", 1,
         {"mouse [cn] AssetTextLink:labelText: not in the game's fonts: \"鼠\" (U+9F20)"},
         {"no installed font can draw"}},
        {"a line that cuts a word and leaves a lone word", "AssetFeatureMovie.xml", narrowPage, "", "", "",
         entry("feature", "一把铁钩", "Hook seen"), "", 1,
         {"feature [cn] AssetFeatureMovie:contenttext: a line break cuts the word \"一把铁|钩\"",
          "feature [cn] AssetFeatureMovie:contenttext: \"钩\" is left alone on the last line of its paragraph",
          "feature [en] AssetFeatureMovie:contenttext: \"seen\" is left alone on the last line of its paragraph"}},
        {"a private-use character in a text no screen shows", "", "", "", entry("submit", "提交", "Submit\xee\x80\x81"), "",
         "", "", 1, {"submit [en] (not shown): 1 character(s)"}},
        {"a cutscene line shown one line at a time", "", "", "", "", "",
         entry("tele", "帮我\n打电话", "Call\n" + repeat("x", 90)), "", 1,
         {"tele line 2 [en] AssetSubtitle:tf/tf: the word \"xxx"}},
        {"a long diary page runs on over sheets that each fit", "", "", "", "", "", "",
         book(repeat("The dog barked half the night and I went down with a lamp. ", 40)), 0,
         {" 0 failure(s)", "diary [en]: 1 page(s) on "}, {"diary [en]: 1 page(s) on 1 sheet(s)"}},
        {"a word wider than the page", "", "", "", "", "", "", book("May 20\n" + repeat("m", 60)), 1,
         {"diary page 1 [en] TextPage:pageContentText: the word \"mmm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a clip replaced for one is back to the game's own for the
        // next.
        Fixture f;
        // Comes after the constructor has copied the clips, otherwise the copy would meet a file
        // that is already there.
        if (!c.clipFile.empty()) write(f.root / "clips" / c.clipFile, c.clip);
        f.catalogues(c.items, c.labels, c.dia, c.movie, c.books);
        Outcome r = textFit(f.root);
        EXPECT_EQ(r.rc, c.rc) << r.out;
        for (auto& s : c.said) EXPECT_NE(r.out.find(s), std::string::npos) << "missing: " << s << "\n" << r.out;
        for (auto& s : c.notSaid) EXPECT_EQ(r.out.find(s), std::string::npos) << "unexpected: " << s << "\n" << r.out;
    }
}

TEST(TextFit, AFolderWithoutCataloguesIsRefused) {
    Fixture f;
    Outcome r = textFit(f.root);  // clips but no text/ catalogues
    // A code of its own tells a folder that could not be checked from one whose texts fail, which
    // gives 1.
    EXPECT_EQ(r.rc, 2) << r.out;
}

}  // namespace
