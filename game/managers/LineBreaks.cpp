/*
 * Filling a question takes one of two paths by language. For "cn" the names go in with break marks
 * round them, the text is cut at those marks, and each piece has joiners put between its
 * characters. For other languages the names are substituted and just the end of each paragraph is
 * tied together. Both paths work on whole code points rather than bytes, and no state is kept
 * between calls.
 */
#include "game/managers/LineBreaks.h"

#include <algorithm>

#include "game/managers/TextContentManager.h"

namespace game::linebreaks {

namespace {

// The code points of a UTF-8 text, each with its bytes.
std::vector<std::pair<char32_t, std::string>> codePoints(std::string_view s) {
    std::vector<std::pair<char32_t, std::string>> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length, and the mask below keeps its payload bits: 盘 is E7 9B
        // 98, so n is 3, E7 & 0F gives 7, and the two following bytes bring it to U+76D8. A byte
        // that fits no pattern is taken alone, so the pieces joined again give the input back.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte; otherwise the loop
        // below would read past the end.
        if (i + n > s.size()) n = 1;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.emplace_back(cp, std::string(s.substr(i, n)));
        i += n;
    }
    return out;
}

// The straight quotation mark has no direction, so it counts as opening here and as closing below.
bool opensQuote(char32_t c) { return c == U'"' || c == U'\u201C' || c == U'\u2018' || c == U'\u300C' || c == U'\u300A'; }
bool closesQuote(char32_t c) { return c == U'"' || c == U'\u201D' || c == U'\u2019' || c == U'\u300D' || c == U'\u300B'; }
// Punctuation a Chinese line may end on.
bool breaksAfter(char32_t c) {
    return c == U'\uFF0C' || c == U'\u3002' || c == U'\uFF1F' || c == U'\uFF01' || c == U'\u3001' || c == U'\uFF1B' ||
           c == U'\uFF1A' || c == U',' || c == U'.' || c == U'?' || c == U'!';
}
bool isSpace(char32_t c) { return c == U' ' || c == U'\n' || c == U'\t'; }

// A piece between two break marks, its characters held together (but after punctuation and
// around spaces, where a line may break anyway).
std::string held(std::string_view piece) {
    auto cps = codePoints(piece);
    std::string out;
    for (size_t i = 0; i < cps.size(); ++i) {
        out += cps[i].second;
        // The last character gets no joiner: a break mark or the end of the text follows it.
        if (i + 1 == cps.size()) break;
        char32_t a = cps[i].first, b = cps[i + 1].first;
        if (!isSpace(a) && !isSpace(b) && !breaksAfter(a)) out += kJoin;
    }
    return out;
}

bool isIdeograph(char32_t c) { return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

// One paragraph's end held together; `inTag` says whether the paragraph starts inside a tag.
std::string paragraphEnd(const std::string& para, const std::string& lang) {
    auto cps = codePoints(para);
    std::vector<bool> tagged(cps.size(), false);
    bool inTag = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i].first == U'<') inTag = true;
        tagged[i] = inTag;
        if (cps[i].first == U'>') inTag = false;
    }
    std::vector<size_t> joinAfter;  // code points a joiner follows
    if (lang == "cn") {
        int ideographs = 0;
        // Walks back until three ideographs are counted, tying each character to the one before
        // it. In "去看你好吗？" joiners follow 你, 好 and 吗, and the third ideograph, 你, gets none before
        // it, so the line may still break there. A letter or a space ends the walk early.
        for (size_t i = cps.size(); i-- > 0 && ideographs < 3;) {
            if (tagged[i]) continue;
            if (isIdeograph(cps[i].first)) ++ideographs;
            else if (!breaksAfter(cps[i].first)) break;
            if (i > 0 && ideographs < 3) joinAfter.push_back(i - 1);
        }
    } else {
        // Only the last space outside a tag is looked at: "Use the key" keeps "the key" together.
        // If nothing but spaces or tags stands before it, it stays an ordinary space.
        for (size_t i = cps.size(); i-- > 0;)
            if (!tagged[i] && cps[i].first == U' ') {
                bool words = false;  // a word before the space
                for (size_t k = 0; k < i && !words; ++k) words = !tagged[k] && cps[k].first != U' ';
                if (words) cps[i].second = "\u00A0";
                break;
            }
    }
    std::string out;
    for (size_t i = 0; i < cps.size(); ++i) {
        out += cps[i].second;
        if (std::find(joinAfter.begin(), joinAfter.end(), i) != joinAfter.end()) out += kJoin;
    }
    return out;
}

}  // namespace

std::string keepEndsTogether(const std::string& text, const std::string& lang) {
    std::string out;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        out += paragraphEnd(text.substr(start, end == std::string::npos ? std::string::npos : end - start), lang);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string readable(const std::string& text) {
    std::string out;
    for (auto& [cp, bytes] : codePoints(text)) {
        if (isBreakControl(cp)) continue;
        out += cp == U'\u00A0' ? std::string(" ") : bytes;
    }
    return out;
}

bool isBreakControl(char32_t c) { return c == U'\u200B' || c == U'\u2060'; }

std::string fillQuestion(std::string text, const std::vector<std::pair<std::string, std::string>>& values,
                         const std::string& lang) {
    if (lang != "cn") {
        for (auto& [placeholder, value] : values) text = replacePlaceholder(text, placeholder, value);
        return keepEndsTogether(text, lang);
    }
    // Each name between break marks, outside the quotation marks round it.
    for (auto& [placeholder, value] : values) {
        size_t at = text.find(placeholder);
        if (at == std::string::npos) continue;
        std::string before = text.substr(0, at), after = text.substr(at + placeholder.size());
        auto b = codePoints(before), a = codePoints(after);
        std::string quoteBefore, quoteAfter;
        if (!b.empty() && opensQuote(b.back().first)) {
            quoteBefore = b.back().second;
            before.resize(before.size() - quoteBefore.size());
        }
        if (!a.empty() && closesQuote(a.front().first)) {
            quoteAfter = a.front().second;
            after = after.substr(quoteAfter.size());
        }
        // No break before a short end ("么？"): it stays on the name's line.
        const bool shortEnd = codePoints(after).size() <= 3;
        // With 钥匙 for {a}, "要用“{a}”吗？" becomes 要用, a break mark, then “钥匙”吗？ in one piece, because
        // the two characters left over are a short end.
        text = before + std::string(kBreak) + quoteBefore + value + quoteAfter + (shortEnd ? "" : std::string(kBreak)) +
               after;
    }
    // Every piece between the marks held together.
    std::string out;
    // A question that starts with a name has an empty first piece, which passes through unchanged.
    for (size_t start = 0;;) {
        size_t end = text.find(kBreak, start);
        out += held(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        out += kBreak;
        start = end + kBreak.size();
    }
    return out;
}

}  // namespace game::linebreaks
