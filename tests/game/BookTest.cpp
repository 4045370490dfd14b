// The book reader: pages cut from the catalogue text, the indicator, and scrolling.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "game/navigation/Book.h"

namespace {

// Puts a Book into a booted game and checks how it cuts text into pages, labels them and scrolls
// them. Reader sets the language, and touch if asked, before any text is added; tests that only
// look at pages stop there, while the scrolling tests fill the book and then call show. The pages
// stand below one another in one column, and a page is in view when the column's y is minus that
// page's y.
struct Reader : harness::BootedGame {
    std::shared_ptr<game::Book> book = std::make_shared<game::Book>();
    explicit Reader(const char* lang = "en", bool touch = false) {
        game::GameStatus::getInstance().language = lang;
        if (touch) eng::services().app->noteTouch();
    }
    // Places the book at 300,200, the point where the drags below start.
    void show() {
        book->setPosition(300, 200);
        main->addChild(book);
        driver.advanceFrames(15);  // faded in
    }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Book, LongEnglishTextSplitsBetweenWords) {
    Reader r;
    std::string text;
    // Numbered words differ from one another, so a lost, doubled or swapped word shows up when the
    // pages are joined again.
    for (int i = 0; i < 300; ++i) text += (i ? " " : "") + std::string("word") + std::to_string(i);
    r.book->addTextPages(text, false);
    ASSERT_GT(r.book->pageCount(), 1);
    std::string joined;
    for (int i = 0; i < r.book->pageCount(); ++i) {
        const std::string p = r.book->pageText(i);
        EXPECT_EQ(p.rfind("word", 0), 0u) << "page " << i << " starts inside a word";
        // The space at a page break belongs to neither page, so one is put back here; the Chinese
        // test joins its pages without any.
        joined += (i ? " " : "") + p;
    }
    EXPECT_EQ(joined, text);  // nothing lost, nothing doubled
}

TEST(Book, ChineseSplitsBetweenCharactersAndATagIsNeverCut) {
    Reader r("cn");
    const std::string marked = "<font color=\"#aa3322\">红字</font>";
    // 60 times 7 characters stand before the coloured words and 60 times 3 after them, so the tag
    // lies deep inside text that needs several pages.
    const std::string text = repeat("夜里狗叫了很久", 60) + marked + repeat("门开着", 60);
    r.book->addTextPages(text, true);
    ASSERT_GT(r.book->pageCount(), 1);
    std::string joined;
    int tagged = 0;
    for (int i = 0; i < r.book->pageCount(); ++i) {
        const std::string m = r.book->pageMarkup(i);
        // Every page opens and closes whatever tags it holds.
        EXPECT_EQ(std::count(m.begin(), m.end(), '<'), std::count(m.begin(), m.end(), '>')) << m;
        if (m.find("<font") != std::string::npos) {
            ++tagged;
            EXPECT_NE(m.find("</font>"), std::string::npos);
        }
        joined += r.book->pageText(i);
    }
    // The marked words stay whole on one page; splitting them and opening the tag again on the
    // next page would count 2.
    EXPECT_EQ(tagged, 1);
    EXPECT_EQ(joined, repeat("夜里狗叫了很久", 60) + "红字" + repeat("门开着", 60));
}

TEST(Book, AWordRightAfterATagStaysWithIt) {
    Reader r;
    r.book->addTextPages("before <b>bold</b> after", false);
    ASSERT_EQ(r.book->pageCount(), 1);
    // pageText is without markup, and the spaces on both sides of the tag survive.
    EXPECT_EQ(r.book->pageText(0), "before bold after");
}

TEST(Book, TheDiaryShowsItsPagesWithThePadCodeLast) {
    for (const char* lang : {"en", "cn"}) {
        Reader r(lang);
        r.book->createBook("diary");
        const int n = r.book->pageCount();
        ASSERT_GE(n, 8) << lang;
        // The index counts from 0 and the label from 1.
        EXPECT_EQ(r.book->pageIndicator(0), "1/" + std::to_string(n));
        EXPECT_EQ(r.book->pageIndicator(2), "3/" + std::to_string(n));
        EXPECT_EQ(r.book->pageText(n - 1), "42051397") << lang;
        // The two pages before the code are blank, so the code does not follow directly on the
        // diary's text.
        EXPECT_EQ(r.book->pageText(n - 2), "") << lang;
        EXPECT_EQ(r.book->pageText(n - 3), "") << lang;
        EXPECT_NE(r.book->pageText(0), "");
        // Pages are 10 units apart: the second begins one book height plus that gap below the
        // first.
        EXPECT_DOUBLE_EQ(r.book->page(1)->y(), 10 + r.book->bookHeight);
    }
}

TEST(Book, OnTouchAReleaseSnapsToTheNearerPageAndNeverPastTheEnds) {
    Reader r("en", true);
    r.book->createBook("diary");
    r.show();
    const double h = r.book->bookHeight;
    // Makes one whole drag and then gives the column 30 frames to settle, so the checks see where
    // it comes to rest.
    auto dragBy = [&](double dy) {
        r.driver.press(300, 200);
        r.driver.move(300, 200 + dy);
        r.driver.release(300, 200 + dy);
        r.driver.advanceFrames(30);
    };
    dragBy(-0.6 * h);  // past the middle of the gap: the next page
    EXPECT_EQ(r.book->targetIndex, 1);
    EXPECT_NEAR(r.book->pages->y(), -r.book->page(1)->y(), 1);
    // Neighbouring pages are one height plus 10 apart; 0.3 of a height is less than half of that,
    // so the column returns to page 1.
    dragBy(0.3 * h);
    EXPECT_EQ(r.book->targetIndex, 1);
    dragBy(3 * h);  // before the first page
    EXPECT_EQ(r.book->targetIndex, 0);
    EXPECT_NEAR(r.book->pages->y(), 0, 1);
    EXPECT_FALSE(r.book->isScrolling);
}

TEST(Book, WithoutTouchThePointerHeightScrollsWithinTheColumn) {
    Reader r;
    r.book->createBook("diary");
    r.show();
    r.driver.move(300, 200);
    r.driver.advanceFrames(10);
    EXPECT_DOUBLE_EQ(r.book->pages->y(), 0);
    r.driver.move(300, 300);
    // Read after the move, so that only the single frame below is measured, whatever the move
    // itself did.
    const double y0 = r.book->pages->y();
    r.driver.frame();
    EXPECT_DOUBLE_EQ(r.book->pages->y() - y0, -5);
    // At 5 units a frame, 1440 frames could cover 7200 units, so the column has time to reach the
    // last page and must stop there.
    r.driver.advanceFrames(24 * 60);
    auto last = r.book->page(r.book->pageCount() - 1);
    EXPECT_DOUBLE_EQ(r.book->pages->y(), -last->y());
    r.driver.move(300, 20);
    r.driver.advanceFrames(24 * 60);
    EXPECT_DOUBLE_EQ(r.book->pages->y(), 0);
}

}  // namespace
