// Lookups in the four catalogues, in both languages, and the subtitle line.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "engine/services/Xml.h"
#include "game/managers/LineBreaks.h"

using game::GameStatus;
using game::TextContentManager;

namespace {

struct Entry {
    const char* group;
    const char* key;
    const char* cn;
    const char* en;
};
// The included rows are spliced into this initializer, so each must have the four fields of Entry
// and the last must end with a comma.
const Entry kTables[] = {
#include "CatalogueTexts.inc"
    {"movie", "water_need", "\"水...水...\"", "\"water... water...\""},
    {"movie", "folder_need", "\"我的重要文件...\"", "\"My important files...\""},
    {"movie", "tele", "\"帮我打电话叫救护车...\"", "\"Please call the ambulance for me...\""},
    {"movie", "tele_key", "\"拿着这把钥匙，帮我打电话叫救护车...\"",
     "\"Take this key, please call the ambulance for me...\""},
};

struct TextFixture : ::testing::Test {
    harness::GameServices services;
    TextContentManager& text = TextContentManager::getInstance();
    // The language lives in the shared GameStatus and not in the fixture, so a test sets it before
    // its first lookup.
    void lang(const char* l) { GameStatus::getInstance().language = l; }
    std::string lookup(const Entry& e) {
        std::string g = e.group;
        if (g == "items") return text.getItemName(e.key);
        if (g == "labels") return text.getLabel(e.key);
        if (g == "dia") return text.getDiaSubtitle(e.key);
        // Any group other than the three above ends up here, so a misspelt group name is looked up
        // among the movie texts.
        return text.getMovieText(e.key);
    }
};

TEST_F(TextFixture, EveryTableEntryReadsAsWrittenInBothLanguages) {
    // Guards the loop below, which would pass without a word on a shortened table. Four rows are
    // written here, so more than 66 must come from the include.
    ASSERT_GT(std::size(kTables), 70u);
    for (const char* l : {"cn", "en"}) {
        lang(l);
        for (auto& e : kTables) EXPECT_EQ(lookup(e), std::string(l[0] == 'c' ? e.cn : e.en)) << e.group << "/" << e.key;
    }
}

TEST_F(TextFixture, MixtureNamesFillTheCombineTemplate) {
    lang("en");
    // The key is cut at "^", each piece is looked up as an item of its own, and the two names take
    // the places of {a} and {b} in the template.
    EXPECT_EQ(text.getItemName("cup^hook"), "Mixture of \"A cup\" and \"A hook\"");
    EXPECT_EQ(text.getItemName("cup^hook^wine"), "Mixture of \"A cup\" and \"A hook\"");  // further pieces ignored
    lang("cn");
    EXPECT_EQ(text.getItemName("cup^hook"), "\"一个纸杯\"和\"一把铁钩\"的混合物");
}

TEST_F(TextFixture, PlaceholdersAreReplacedAsPlainText) {
    EXPECT_EQ(game::replacePlaceholder("{a} and {a}", "{a}", "x"), "x and x");
    // The inserted text contains the placeholder itself. A search that went back over it would
    // find {a} again each time and never end.
    EXPECT_EQ(game::replacePlaceholder("{a}", "{a}", "{a}{b}"), "{a}{b}");  // no re-scan of what was put in
    lang("en");
    std::string q = text.getDiaSubtitle("confirm_mix");
    q = game::replacePlaceholder(q, "{a}", text.getItemName("meat"));
    // This second pass also runs over the name put in by the first, which is harmless as long as
    // no item name contains {b}.
    q = game::replacePlaceholder(q, "{b}", text.getItemName("plate"));
    EXPECT_EQ(q, "Are you sure to mix \"A steak\" and \"A plate\"?");
}

// A question quotes each item's own name unbroken: its spaces do not break, nor may a line
// break between its Chinese characters; only a mixture's own words may.
TEST_F(TextFixture, AQuestionQuotesEachItemNameUnbroken) {
    struct Case { const char *lang, *key, *quoted; };
    // U+00A0 is the no-break space and U+2060 the word joiner, which has no width and forbids a
    // break where it stands. In the mixture only the spaces inside "A cup" and "A hook" are
    // replaced; those around "and" stay ordinary.
    const Case cases[] = {
        {"en", "meat", "A\u00A0steak"},
        {"en", "cup^hook", "Mixture of \"A\u00A0cup\" and \"A\u00A0hook\""},
        {"cn", "meat", "一\u2060块\u2060肉\u2060排"},
    };
    for (const Case& c : cases) {
        lang(c.lang);
        EXPECT_EQ(text.getQuotedItemName(c.key), c.quoted) << c.lang << " " << c.key;
    }
    // Filled into a question, the name stays unbroken while the question's own words may break.
    lang("en");
    const std::string q = game::linebreaks::fillQuestion("Mix \"{a}\" and go on?", {{"{a}", text.getQuotedItemName("meat")}}, "en");
    EXPECT_NE(q.find("\"A\u00A0steak\""), std::string::npos) << q;
    // The plain space after "Mix" shows that the joining is limited to the inserted name.
    EXPECT_NE(q.find("Mix \""), std::string::npos) << q;
}

TEST_F(TextFixture, MissingKeysReadEmptyInEitherLanguage) {
    // "fr" has no texts at all, so this covers a missing language as well as a missing key. Both
    // give an empty string and not an error.
    for (const char* l : {"cn", "en", "fr"}) {
        lang(l);
        EXPECT_EQ(text.getItemName("nothing"), "");
        EXPECT_EQ(text.getLabel("nothing"), "");
        EXPECT_EQ(text.getDiaSubtitle("nothing"), "");
    }
}

TEST_F(TextFixture, LanguageIsReadAtEachLookupAndGroupsNeverMix) {
    lang("en");
    EXPECT_EQ(text.getLabel("combine"), "Combine");
    // The same key exists in two groups: as a label it is a button's word, as an item it is the
    // raw template that mixture names are filled into.
    EXPECT_EQ(text.getItemName("combine"), "Mixture of \"{a}\" and \"{b}\"");
    lang("cn");
    EXPECT_EQ(text.getLabel("combine"), "组合");
}

TEST_F(TextFixture, TheDiaryHasEightPagesWithThePadCodeLast) {
    for (const char* l : {"cn", "en"}) {
        auto pages = text.xmllist().child("books").child("diary").child(l);
        std::vector<std::string> texts;
        for (auto p : pages.children("text")) texts.push_back(eng::xmlText(p));
        // Stops the test on a wrong count, since the checks below index up to texts[7].
        ASSERT_EQ(texts.size(), 8u) << l;
        // The sixth and seventh pages are blank but still count as pages; dropping them would move
        // the last one from its index.
        EXPECT_TRUE(texts[5].empty() && texts[6].empty());
        EXPECT_EQ(texts[7], "42051397");
        EXPECT_NE(texts[0].find("20"), std::string::npos);
        EXPECT_NE(texts[4].find("24"), std::string::npos);
    }
}

TEST_F(TextFixture, CutsceneMonologuesHaveOneLinePerCue) {
    auto lines = [&](const char* key) {
        std::string t = text.getMovieText(key);
        // Lines are newlines plus one, so three lines hold two newlines. An empty text counts as
        // one line, so a missing key fails each check below.
        return std::count(t.begin(), t.end(), '\n') + 1;
    };
    for (const char* l : {"cn", "en"}) {
        lang(l);
        EXPECT_EQ(lines("wakeup"), 3) << l;
        EXPECT_EQ(lines("ending"), 5) << l;
        EXPECT_EQ(lines("feature"), 4) << l;
    }
}

}  // namespace
