// Rich text as the catalogues write it, and text fields' measured size.
#include <gtest/gtest.h>

#include "engine/display/TextField.h"
#include "engine/text/RichText.h"

using namespace eng;

namespace {

TEST(RichText, MarkupIsTakenOutOfTheDisplayedText) {
    struct Case {
        const char* markup;
        const char* shown;
    } cases[] = {
        {"This door is locked", "This door is locked"},
        {"<b>1.</b> Pick up the hook", "1. Pick up the hook"},
        {"a<br>b<br/>c", "a\nb\nc"},
        {"<font color=\"#ff0000\" size=\"20\">red</font> text", "red text"},
        {"Tom &amp; Jerry &lt;3 &quot;hi&quot; &#x4E00;&#20108;", "Tom & Jerry <3 \"hi\" 一二"},
        {"<p align=\"center\">one</p><p>two</p>", "one\ntwo"},
        {"x < y & z", "x < y & z"},            // not markup: kept as text
        {"<unknown>kept</unknown>", "kept"},   // unknown tags dropped, text kept
        {"<b>unclosed", "unclosed"},
        {"这扇门是锁着的", "这扇门是锁着的"},
    };
    for (auto& c : cases) EXPECT_EQ(RichText::parse(c.markup).plainText(), c.shown) << c.markup;
}

TEST(RichText, StylesAndParagraphs) {
    RichText r = RichText::parse("<p align=\"right\">a<b>b<i>c</i></b><font color=\"#00ff00\">d</font></p>");
    ASSERT_EQ(r.paragraphs().size(), 1u);
    auto& p = r.paragraphs()[0];
    EXPECT_EQ(p.align, TextAlign::Right);
    ASSERT_EQ(p.spans.size(), 4u);
    EXPECT_FALSE(p.spans[0].style.bold);
    EXPECT_TRUE(p.spans[1].style.bold);
    EXPECT_TRUE(p.spans[2].style.bold && p.spans[2].style.italic);
    EXPECT_EQ(p.spans[3].style.color, 0x00ff00u);
    EXPECT_FALSE(p.spans[3].style.bold);
}

// Texts of a mebibyte that the parser once needed seconds to minutes for (a rescan to the end
// of the text for every "<" or "&", a search of the open tags for every unmatched closing tag)
// or gigabytes (a long font name copied into every nested style). They must parse as the short
// forms of the same markup do.
TEST(RichText, HostileMarkupOfAMebibyteParsesAsItsShortFormsDo) {
    const size_t n = size_t(1) << 20;
    auto repeat = [](std::string_view unit, size_t bytes) {
        std::string s;
        while (s.size() < bytes) s += unit;
        return s;
    };
    {
        // (Compared as booleans: a failure should not print a mebibyte.)
        std::string lt(n, '<');
        EXPECT_TRUE(RichText::parse(lt).plainText() == lt);
        std::string amp(n, '&');  // the last one begins "&amp;"
        EXPECT_TRUE(RichText::parse(amp + "amp;").plainText() == amp);
        std::string unclosed = repeat("<b", n);
        EXPECT_TRUE(RichText::parse(unclosed).plainText() == unclosed);
    }
    {
        // Opening tags, then closing tags that match none of them: the text after is still bold.
        RichText r = RichText::parse(repeat("<b>", n / 2) + repeat("</i>", n / 2) + "x");
        EXPECT_EQ(r.plainText(), "x");
        ASSERT_EQ(r.paragraphs().back().spans.size(), 1u);
        EXPECT_TRUE(r.paragraphs().back().spans[0].style.bold);
    }
    {
        // One closing tag for the outermost of many open ones closes them all.
        RichText r = RichText::parse("<u>" + repeat("<b>", n) + "</u>x");
        ASSERT_EQ(r.paragraphs().back().spans.size(), 1u);
        EXPECT_EQ(r.paragraphs().back().spans[0].style, TextStyle{});
    }
    {
        // A font name of half a mebibyte is no font name, with many tags nested inside it.
        RichText r = RichText::parse("<font face=\"" + std::string(n / 2, 'f') + "\">" + repeat("<i>", n / 2) + "y");
        ASSERT_EQ(r.paragraphs().back().spans.size(), 1u);
        EXPECT_FALSE(r.paragraphs().back().spans[0].style.font);
        EXPECT_TRUE(r.paragraphs().back().spans[0].style.italic);
        EXPECT_EQ(RichText::parse("<font face=\"Serif\">z</font>").paragraphs()[0].spans[0].style.font, "Serif");
    }
}

TEST(RichText, DisplayedLengthCountsCharactersNotBytes) {
    EXPECT_EQ(RichText::parse("This door is locked").displayedLength(), 19u);
    EXPECT_EQ(RichText::parse("这扇门是锁着的").displayedLength(), 7u);
    EXPECT_EQ(RichText::parse("<b>这</b>扇").displayedLength(), 2u);
}

TEST(TextField, MeasuresThroughTheInstalledMeasurerAndRemeasuresOnChange) {
    TextField tf;
    TextFormat f;
    f.size = 20;
    tf.setDefaultTextFormat(f);
    tf.setHtmlText("abc");
    double w1 = tf.textWidth();
    tf.setHtmlText("abcdef");
    EXPECT_GT(tf.textWidth(), w1);
    EXPECT_EQ(tf.numLines(), 1);
    tf.setHtmlText("abc<br>def");
    EXPECT_EQ(tf.numLines(), 2);
    EXPECT_GT(tf.textHeight(), 20);
    tf.setWidth(50);
    tf.setWordWrap(true);
    tf.setText("a long line that must wrap inside fifty units");
    EXPECT_GT(tf.numLines(), 2);
    EXPECT_LE(tf.textWidth(), 50);
}

}  // namespace
