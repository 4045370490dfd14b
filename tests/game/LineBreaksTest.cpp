// Where the lines of a filled question and of a paragraph's end may break, as the text layout
// reads the text: a Chinese question only on either side of a name (outside its quotation
// marks) and never before a short end; a paragraph never ends on one word alone.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/managers/LineBreaks.h"

namespace {

// The text cut where a line may break, the characters that steer breaks left out.
std::vector<std::string> pieces(const std::string& text) {
    const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
    std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_from_string("zh-cn"), attrs.data(),
                        int(attrs.size()));
    std::vector<std::string> out(1);
    const char* p = text.data();
    for (glong i = 0; i < chars; ++i, p = g_utf8_next_char(p)) {
        if (i > 0 && attrs[size_t(i)].is_line_break && !out.back().empty()) out.emplace_back();
        if (!game::linebreaks::isBreakControl(g_utf8_get_char(p))) out.back().append(p, size_t(g_utf8_next_char(p) - p));
    }
    return out;
}

using Pieces = std::vector<std::string>;

TEST(LineBreaks, AChineseQuestionBreaksOnlyBetweenItsWords) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> values;
        Pieces want;
    };
    const Case cases[] = {
        {"你确认要组合\"{a}\"和\"{b}\"么？", {{"{a}", "一块肉排"}, {"{b}", "一个纸杯"}},
         {"你确认要组合", "\"一块肉排\"", "和", "\"一个纸杯\"么？"}},
        {"你确认要点燃“{a}”么？", {{"{a}", "一盘子浸过烈酒的肉排"}}, {"你确认要点燃", "“一盘子浸过烈酒的肉排”么？"}},
        {"你确认要退出游戏么？", {}, {"你确认要退出游戏么？"}},
        {"丢弃{a}，然后离开这里", {{"{a}", "纸杯"}}, {"丢弃", "纸杯", "，", "然后离开这里"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pieces(game::linebreaks::fillQuestion(c.text, c.values, "cn")), c.want);
    }
}

TEST(LineBreaks, AParagraphNeverEndsOnOneWordAlone) {
    // English: the last two words go together, also after a filled name; a tag is left whole.
    Pieces q = pieces(game::linebreaks::fillQuestion("Are you sure to mix \"{a}\" and \"{b}\"?",
                                                     {{"{a}", "A steak"}, {"{b}", "A cup"}}, "en"));
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back(), "\"A\u00A0cup\"?");
    EXPECT_EQ(game::linebreaks::keepEndsTogether("I had <font color=\"#ff0000\">locked</font> it.", "en"),
              "I had <font color=\"#ff0000\">locked</font>\u00A0it.");
    EXPECT_EQ(game::linebreaks::keepEndsTogether("one\ntwo words", "en"), "one\ntwo\u00A0words");
    // Chinese: the last three characters with the punctuation after them.
    Pieces diary = pieces(game::linebreaks::keepEndsTogether("我提着灯下楼查看，一个人也没有，\n只有院子的门开着。", "cn"));
    EXPECT_NE(std::find(diary.begin(), diary.end(), "也没有，\n"), diary.end());
    EXPECT_EQ(diary.back(), "门开着。");
}

}  // namespace
