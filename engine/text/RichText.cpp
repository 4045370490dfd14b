/*
 * Turns markup into paragraphs of styled spans in one forward scan. Text collects in a buffer, and
 * a tag that changes the style or the paragraph first flushes that buffer into a span under the
 * style on top of a stack. A second stack holds the names of open tags, so that a closing tag can
 * undo whatever was opened inside it. The helpers decode entities, attributes and colours, and
 * report what they cannot read instead of failing. The remaining methods derive plain text, its
 * length and emptiness from the finished paragraphs.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace eng {

// Counts the bytes that are not continuation bytes (10xxxxxx), so the two bytes C3 A9 count as
// one. The input is not validated.
size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

constexpr size_t kMaxFaceLength = 64;

// Picks the sequence length by range and puts six bits in each continuation byte: 0xA0 becomes C2
// A0, since 0xA0 >> 6 is 2 and its low six bits are 0x20. Values from 0x110000 up append nothing.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one entity at s[i] == '&'; answers the number of bytes used (0 when it is no entity).
// Entities are short, so only the next few bytes are looked at: a long run of "&" stays linear.
size_t decodeEntity(std::string_view s, size_t i, std::string& out) {
    // The semicolon may stand at i + 10 at the latest, which leaves nine bytes for the name;
    // "&#1114111;", the largest code point in decimal, still fits.
    size_t semi = s.substr(0, std::min(s.size(), i + 11)).find(';', i);
    if (semi == std::string_view::npos) return 0;
    std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name == "nbsp") appendUtf8(out, 0xA0);
    else if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits(name.substr(hex ? 2 : 1));
        if (digits.empty()) return 0;
        // strtoul would take a sign or stop quietly at a stray letter, so each digit is checked
        // first. The search window leaves at most eight digits, so the conversion cannot overflow.
        for (char c : digits)
            if (!(hex ? std::isxdigit((unsigned char)c) : std::isdigit((unsigned char)c))) return 0;
        unsigned long cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        if (cp == 0 || cp >= 0x110000) return 0;
        appendUtf8(out, uint32_t(cp));
    } else {
        return 0;
    }
    // Counts both the "&" and the ";": for "&lt;" the semicolon is at i + 3, which gives 4.
    return semi - i + 1;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::tolower((unsigned char)c));
    return r;
}

// Reads attributes name="value" (or 'value' or bare) from the inside of a tag.
std::vector<std::pair<std::string, std::string>> attributes(std::string_view s) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
        size_t ns = i;
        while (i < s.size() && (std::isalnum((unsigned char)s[i]) || s[i] == '-' || s[i] == '_')) ++i;
        // A character that cannot belong to a name is stepped over; without this the loop would
        // stand still on it.
        if (i == ns) {
            ++i;
            continue;
        }
        std::string name = lower(s.substr(ns, i - ns));
        while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                char q = s[i++];
                size_t vs = i;
                while (i < s.size() && s[i] != q) ++i;
                value = std::string(s.substr(vs, i - vs));
                // With no closing quote the value runs to the end of the tag, and there is no
                // quote to step over.
                if (i < s.size()) ++i;
            } else {
                size_t vs = i;
                while (i < s.size() && !std::isspace((unsigned char)s[i])) ++i;
                value = std::string(s.substr(vs, i - vs));
            }
        }
        // A bare name gets an empty value. Repeated names are all kept in order, so for a caller
        // that assigns as it loops, the last usable one wins.
        out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

// Accepts "#FF8000", "0xFF8000" and "FF8000", all giving 0xFF8000. Exactly six hex digits must
// remain after the prefix, so the three-digit short form is refused.
std::optional<uint32_t> parseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') v.remove_prefix(1);
    else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.size() != 6) return std::nullopt;
    for (char c : v)
        if (!std::isxdigit((unsigned char)c)) return std::nullopt;
    return uint32_t(std::strtoul(std::string(v).c_str(), nullptr, 16));
}

}  // namespace

// Takes the text as it is, without looking for tags or entities. Empty text still gives one
// paragraph, but with no span in it.
RichText RichText::plain(std::string_view text) {
    RichText r;
    r.paragraphs_.push_back({});
    if (!text.empty()) r.paragraphs_.back().spans.push_back({std::string(text), {}});
    return r;
}

RichText RichText::parse(std::string_view s) {
    RichText r;
    // One paragraph exists from the start, so the helpers below can call back() without a check.
    r.paragraphs_.push_back({});
    // The bottom entry is the default style and is never popped. Above it lies one entry for each
    // open tag other than "p".
    std::vector<TextStyle> styles{TextStyle{}};
    std::vector<std::string> open;  // names of open tags, to close in order
    // How many tags of each name are open: a closing tag that matches none is dropped without
    // searching the stack, so a run of unmatched closing tags stays linear.
    std::unordered_map<std::string, size_t> openCount;
    // The next '>' and '<' at or after the current position, found once and reused until the
    // scan passes them, so that a long run of "<" is not searched again for every "<".
    size_t nextClose = 0, nextOpen = 0;
    bool closeSearched = false, openSearched = false;
    bool inParagraph = false;
    std::string buf;

    // Moves the buffered text into the current paragraph under the current style, so it has to run
    // before either of them changes. Text whose style equals that of the last span is joined to
    // it, which keeps "a<b></b>b" a single span.
    auto flush = [&] {
        if (buf.empty()) return;
        auto& spans = r.paragraphs_.back().spans;
        if (!spans.empty() && spans.back().style == styles.back()) spans.back().text += buf;
        else spans.push_back({buf, styles.back()});
        buf.clear();
    };
    // Flushes first, so that pending text stays in the old paragraph. A paragraph with neither
    // spans nor an alignment is reused rather than left behind empty.
    auto newParagraph = [&](std::optional<TextAlign> align) {
        flush();
        auto& cur = r.paragraphs_.back();
        if (cur.spans.empty() && !cur.align) cur.align = align;
        else r.paragraphs_.push_back({align, {}});
    };

    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '&') {
            // The decoded character goes straight into the buffer and is not scanned again, so
            // "&lt;b&gt;" shows as "<b>" and opens no tag.
            size_t used = decodeEntity(s, i, buf);
            if (used) {
                i += used;
            } else {
                buf += '&';
                ++i;
            }
            continue;
        }
        // Both "\r\n" and a single "\r" become one "\n".
        if (c == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            buf += '\n';
            ++i;
            continue;
        }
        if (c != '<') {
            buf += c;
            ++i;
            continue;
        }
        if (!closeSearched || (nextClose != std::string_view::npos && nextClose < i)) {
            nextClose = s.find('>', i);
            closeSearched = true;
        }
        // Here s[i] is itself a "<", so a stored position equal to i is used up as well, and the
        // search starts one byte further on.
        if (!openSearched || (nextOpen != std::string_view::npos && nextOpen <= i)) {
            nextOpen = s.find('<', i + 1);
            openSearched = true;
        }
        size_t close = nextClose;
        // A tag needs a ">" before the next "<". In "2 < 3 <b>x" the first "<" meets another "<"
        // first and stays text, while the second one opens a tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            buf += '<';  // a lone "<" is text
            ++i;
            continue;
        }
        std::string_view inner = s.substr(i + 1, close - i - 1);
        i = close + 1;
        bool closing = !inner.empty() && inner[0] == '/';
        if (closing) inner.remove_prefix(1);
        while (!inner.empty() && std::isspace((unsigned char)inner.front())) inner.remove_prefix(1);
        // The slash is cut off before the name is read, so "br/" and "br /" both give "br".
        bool selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.remove_suffix(1);
        size_t nameEnd = 0;
        while (nameEnd < inner.size() && std::isalnum((unsigned char)inner[nameEnd])) ++nameEnd;
        std::string name = lower(inner.substr(0, nameEnd));
        std::string_view rest = inner.substr(nameEnd);

        // Tested before the closing branch, so "</br>" breaks the line too. The break is plain
        // buffered text and touches neither stack.
        if (name == "br") {
            buf += '\n';
            continue;
        }
        if (closing) {
            // Close the innermost open tag of that name and everything opened after it. Every
            // tag passed over is closed, so the search costs no more than the opening did.
            auto count = openCount.find(name);
            if (count == openCount.end() || count->second == 0) continue;
            // Goes from the innermost tag outwards. For "<b><i>x</b>" the match is at k = 0, and
            // the loop below closes "i" and then "b".
            for (int k = int(open.size()) - 1; k >= 0; --k) {
                if (open[k] != name) continue;
                // Must come before the pops, because flush reads the style on top of the stack.
                flush();
                while (int(open.size()) > k) {
                    // A "p" pushed no style, so popping one for it would take away the style of an
                    // enclosing tag.
                    if (open.back() != "p" && styles.size() > 1) styles.pop_back();
                    --openCount[open.back()];
                    open.pop_back();
                }
                if (name == "p") inParagraph = false;
                break;
            }
            continue;
        }
        // Something like "<b/>" encloses no text, so it is not pushed and needs no closing tag.
        if (selfClosing) continue;
        if (name == "p") {
            std::optional<TextAlign> align;
            for (auto& [k, v] : attributes(rest))
                if (k == "align") {
                    std::string a = lower(v);
                    if (a == "center") align = TextAlign::Center;
                    else if (a == "right") align = TextAlign::Right;
                    else if (a == "left") align = TextAlign::Left;
                }
            // A "p" at the very start takes over the initial paragraph, so "<p>a</p><p>b</p>"
            // gives two paragraphs and not three. Unflushed text counts as content too, hence the
            // test of the buffer.
            if (inParagraph || !r.paragraphs_.back().spans.empty() || !buf.empty()) newParagraph(align);
            else r.paragraphs_.back().align = align;
            inParagraph = true;
            open.push_back("p");
            ++openCount["p"];
            continue;
        }
        // Starts from a copy of the enclosing style, so nested tags add up: text inside "<b><i>"
        // is both bold and italic.
        TextStyle st = styles.back();
        if (name == "b" || name == "strong") st.bold = true;
        else if (name == "i" || name == "em") st.italic = true;
        else if (name == "u") st.underline = true;
        else if (name == "font") {
            for (auto& [k, v] : attributes(rest)) {
                if (k == "color") {
                    // An unreadable colour leaves the inherited one in place.
                    if (auto col = parseColor(v)) st.color = col;
                } else if (k == "size") {
                    char* end = nullptr;
                    double sz = std::strtod(v.c_str(), &end);
                    // strtod reads as far as it can, so "12px" gives 12. Text without a number,
                    // and sizes outside the open range 0 to 500, keep the inherited size.
                    if (end != v.c_str() && sz > 0 && sz < 500) st.size = sz;
                } else if (k == "face") {
                    // A font name is short; a longer one is no font and would be copied into
                    // every style nested inside it.
                    if (!v.empty() && v.size() <= kMaxFaceLength) st.font = v;
                }
            }
        } else if (name.empty()) {
            continue;  // "<>" or "< >": nothing
        }
        // Unknown tags are pushed too, so that their closing tag balances.
        flush();
        styles.push_back(st);
        // Counted before the next line moves the name away.
        ++openCount[name];
        open.push_back(std::move(name));
    }
    // Tags still open at the end need no closing; their text only has to be flushed.
    flush();
    return r;
}

std::string RichText::plainText() const {
    std::string out;
    for (size_t p = 0; p < paragraphs_.size(); ++p) {
        if (p) out += '\n';
        for (auto& sp : paragraphs_[p].spans) out += sp.text;
    }
    return out;
}

size_t RichText::displayedLength() const { return utf8Length(plainText()); }

// Looks at span text only, so paragraphs without text count as empty however many there are.
bool RichText::empty() const {
    for (auto& p : paragraphs_)
        for (auto& s : p.spans)
            if (!s.text.empty()) return false;
    return true;
}

}  // namespace eng
