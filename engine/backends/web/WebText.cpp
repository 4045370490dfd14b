/*
 * Breaks rich text into lines and draws them on the canvas. The WebTextLayout constructor does all
 * the layout: it cuts each paragraph into pieces, places them on lines as runs of one look, and
 * closes each line with its height, baseline and width. draw() then only shifts lines for their
 * alignment and sends the runs out. Widths and font boxes are asked of the browser at kTextScale
 * times the size, divided back and cached by CSS font string, so a font has to be loaded before it
 * is first measured. WebTextMeasurer builds the same layout, which keeps measured and drawn sizes
 * in agreement.
 */
#include "engine/backends/web/WebText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/backends/web/WebBridge.h"

namespace eng {

namespace {

// The game's own fonts first (content/fonts, loaded by the page before the game starts), as
// on the desktop.
constexpr const char* kDefaultFamilies =
    "\"House Sans\", \"House Hei\", \"WenQuanYi Micro Hei\", \"Noto Sans CJK SC\", sans-serif";

// Text is measured and drawn at this many times its size, then scaled down: the browser rounds
// a small font's advances to whole pixels, which would make lines a few per cent short.
constexpr double kTextScale = 16;

// Zero, negative and non-finite sizes become 12, while others are held in range: 0.3 gives 1 and
// 5000 gives 1000.
double saneSize(double s) {
    if (!std::isfinite(s) || s <= 0) return 12;
    return std::clamp(s, 1.0, 1000.0);
}

// Widths of pieces of text in a font, kept: a screen lays out the same words again and again.
double widthOf(const std::string& font, const std::string& text) {
    static std::unordered_map<std::string, double> cache;
    // The separator is a control character that cleanText() removes from text, so the font and the
    // text cannot run together into another pair's key.
    std::string key = font + '\x1f' + text;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The whole cache is dropped once it passes 20000 entries, which bounds its memory at the
    // price of measuring again.
    if (cache.size() > 20000) cache.clear();
    // Undoes the enlargement made in cssFont(): a 12 unit font is measured at 192 pixels, and a
    // width of 800 there counts as 50.
    double w = dh_text_width(font.c_str(), text.data(), text.size()) / kTextScale;
    cache.emplace(std::move(key), w);
    return w;
}

// Heights above and below the baseline, already divided by kTextScale.
struct FontBox {
    double ascent, descent;
};
FontBox fontBox(const std::string& font) {
    static std::unordered_map<std::string, FontBox> cache;
    auto it = cache.find(font);
    if (it != cache.end()) return it->second;
    double ad[2] = {0, 0};
    dh_font_metrics(font.c_str(), ad);
    FontBox b{ad[0] / kTextScale, ad[1] / kTextScale};
    cache.emplace(font, b);
    return b;
}

// A code point's length in bytes from its lead byte.
size_t charLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    // A stray continuation byte counts as one character, so loops that step by this length always
    // move on.
    return 1;
}

// The lead byte gives its low bits and each further byte six more. For E4 B8 AD the value goes 4,
// 0x138, 0x4E2D. The loop stops at the end of the string if the sequence is cut short.
uint32_t codePoint(const std::string& s, size_t i, size_t n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    uint32_t v = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return v;
}

// Characters after which a line may break without a space: Chinese, Japanese and Korean text
// and their punctuation.
bool wide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

// Closing punctuation that never starts a line.
bool closing(uint32_t cp) {
    switch (cp) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
        case 0x300D: case 0x300F: case 0xFF09: case 0x201D: case 0x2019: case 0x2026:
            return true;
        default:
            return false;
    }
}

// Bold at size 12 gives "bold 192.000px " and then the families. The string serves as the
// browser's font, as the cache key and as the test for two runs sharing a font, so equal styles
// must yield equal strings. The size should have passed saneSize(), which keeps the number short
// enough for the buffer.
std::string cssFont(bool bold, bool italic, double size, const std::string& families) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%s%.3fpx ", italic ? "italic " : "", bold ? "bold " : "", size * kTextScale);
    return buf + families;
}

// Control characters other than line breaks and tabs are left out; "\r\n" and "\r" are "\n".
std::string cleanText(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r') {
            out += '\n';
            // Skips the second half of a pair, so "a\r\nb" has one break and not two.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c >= 0x20 || c == '\n' || c == '\t') {
            out += char(c);
        }
    }
    return out;
}

// A piece that the line breaker keeps whole: a word with the spaces after it, one wide
// character, or a line break.
struct Piece {
    std::string text;
    size_t style = 0;
    bool lineBreak = false;
    bool breakAfter = true;  // a line may end after it
    // Set once the piece ends in a space. The next character that is not a space then starts a new
    // piece.
    bool spaceAtEnd = false;
};

// Runs are drawn with font alone. wideFont serves finishLine(), which needs the height of the face
// that non-ASCII glyphs come from.
struct Style {
    std::string font;
    std::string wideFont;  // the same with the game's Chinese face first
    double size = 12;
    uint32_t color = 0;
    bool underline = false;
};

}  // namespace

std::string webFontFamilies(const std::string& face) {
    std::string f;
    // The lower-case copy is only for comparing with the generic names. The quoted name keeps the
    // caller's spelling.
    for (char c : face) f += char(std::tolower(static_cast<unsigned char>(c)));
    // Generic faces get the game's sans: the game ships no other face, and the desktop draws
    // them so.
    if (f.empty() || f == "sans" || f == "_sans" || f == "sans-serif" || f == "serif" || f == "_serif" ||
        f == "monospace" || f == "_typewriter")
        return kDefaultFamilies;
    // Quotes, backslashes and semicolons are left out so that the name cannot end its own CSS
    // quotes early.
    std::string quoted;
    for (char c : face)
        if (c != '"' && c != '\\' && c != ';') quoted += c;
    return "\"" + quoted + "\", " + kDefaultFamilies;
}

WebTextLayout::WebTextLayout(const RichText& text, const TextFormat& format, double wrapWidth) {
    // A width of zero, below zero or not finite means no wrapping: lines then end only at breaks
    // in the text and at paragraph ends.
    bool wrap = wrapWidth > 0 && std::isfinite(wrapWidth);
    double leading = std::isfinite(format.leading) ? format.leading : 0;
    std::vector<Style> styles;
    // Turns a span's style, with gaps filled from the format, into an index in styles. An equal
    // look reuses its entry, and size needs no comparison because it is part of the font string.
    auto styleOf = [&](const TextStyle& st) {
        Style s;
        s.size = saneSize(st.size.value_or(format.size));
        s.font = cssFont(st.bold || format.bold, st.italic || format.italic, s.size,
                         webFontFamilies(st.font.value_or(format.font)));
        s.wideFont = cssFont(st.bold || format.bold, st.italic || format.italic, s.size,
                             std::string("\"House Hei\", ") + kDefaultFamilies);
        s.color = st.color.value_or(format.color);
        s.underline = st.underline || format.underline;
        for (size_t i = 0; i < styles.size(); ++i)
            if (styles[i].font == s.font && styles[i].color == s.color && styles[i].underline == s.underline) return i;
        styles.push_back(s);
        return styles.size() - 1;
    };
    // Made before any span is read, so even text without characters has a font to take its line
    // height from.
    size_t baseStyle = styleOf(TextStyle{});

    // Closes a line: height from the fonts used, position below the line before, trailing spaces
    // cut, then the width. It moves the line into lines_, so the caller must start a fresh one, as
    // newLine does.
    auto finishLine = [&](Line& line, size_t fallbackStyle) {
        double asc = 0, desc = 0;
        // A line is as tall as the fonts its glyphs come from: ASCII from the Latin face, the
        // rest (Chinese above all) from the Chinese face.
        std::vector<std::string> used;
        for (auto& r : line.runs)
            for (size_t i = 0; i < styles.size(); ++i)
                if (styles[i].font == r.font) {
                    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
                    if (std::any_of(r.text.begin(), r.text.end(), ascii)) used.push_back(styles[i].font);
                    if (!std::all_of(r.text.begin(), r.text.end(), ascii)) used.push_back(styles[i].wideFont);
                    break;
                }
        // A line without runs, such as a blank one between two breaks, still gets the height of
        // the style in force there.
        if (used.empty()) used.push_back(styles[fallbackStyle].font);
        for (auto& f : used) {
            FontBox b = fontBox(f);
            asc = std::max(asc, b.ascent);
            desc = std::max(desc, b.descent);
        }
        // Leading goes between lines only, with none above the first or below the last.
        line.top = lines_.empty() ? 0 : lines_.back().top + lines_.back().height + leading;
        line.height = asc + desc;
        line.baseline = line.top + asc;
        // Trailing spaces take no room at the end of a line.
        while (!line.runs.empty()) {
            Run& last = line.runs.back();
            size_t keep = last.text.find_last_not_of(' ');
            // The run does not end in a space, so nothing is cut.
            if (keep == last.text.size() - 1) break;
            if (keep == std::string::npos) {
                // The run was nothing but spaces. It goes, and the run before it is looked at
                // next, since it may end in spaces too.
                line.runs.pop_back();
                continue;
            }
            last.text.resize(keep + 1);
            last.width = widthOf(last.font, last.text);
            break;
        }
        // Runs lie from left to right, so the end of the last one is the line's width.
        line.width = line.runs.empty() ? 0 : line.runs.back().x + line.runs.back().width;
        metrics_.width = std::max(metrics_.width, line.width);
        lines_.push_back(std::move(line));
    };

    auto paragraphs = text.paragraphs();
    // Empty text still gets one line, and so a height.
    if (paragraphs.empty()) paragraphs.push_back({});
    for (auto& para : paragraphs) {
        TextAlign align = para.align.value_or(format.align);
        // The paragraph as pieces.
        std::vector<Piece> pieces;
        size_t lastStyle = baseStyle;
        for (auto& span : para.spans) {
            std::string t = cleanText(span.text);
            if (t.empty()) continue;
            size_t st = styleOf(span.style);
            lastStyle = st;
            empty_ = false;
            Piece cur;
            cur.style = st;
            auto flush = [&] {
                // A piece has a single style, so it is closed at the end of its span and does not
                // run on into the next.
                if (!cur.text.empty()) pieces.push_back(cur);
                cur = Piece{};
                cur.style = st;
            };
            for (size_t i = 0; i < t.size();) {
                // Capped at the bytes left, so a character cut off at the end of the text is not
                // read past it.
                size_t n = std::min(charLength(static_cast<unsigned char>(t[i])), t.size() - i);
                uint32_t cp = codePoint(t, i, n);
                std::string ch = t.substr(i, n);
                i += n;
                if (cp == '\n') {
                    flush();
                    Piece br;
                    br.lineBreak = true;
                    br.style = st;
                    pieces.push_back(br);
                    continue;
                }
                if (cp == '\t') ch = " ", cp = ' ';
                if (cp == ' ') {
                    // Spaces stay with the word before them, so a line breaks after them and the
                    // next line starts with a word.
                    cur.text += ch;
                    cur.spaceAtEnd = true;
                    continue;
                }
                if (cur.spaceAtEnd) flush();
                if (wide(cp)) {
                    // Closing punctuation joins the Latin word being built, so the two cannot be
                    // parted by a line break.
                    if (closing(cp) && !cur.text.empty()) {
                        cur.text += ch;
                        flush();
                        continue;
                    }
                    // Here the character before is already a finished piece, perhaps from the
                    // previous span. The mark is added to it and takes on its style. After a line
                    // break there is nothing to join, so the mark stands alone.
                    if (closing(cp) && !pieces.empty() && !pieces.back().lineBreak) {
                        pieces.back().text += ch;
                        continue;
                    }
                    flush();
                    // Each other wide character becomes a piece of its own, which lets a line
                    // break on either side of it.
                    cur.text = ch;
                    flush();
                    continue;
                }
                // A Latin character right after a wide one starts a new piece.
                if (!cur.text.empty()) {
                    size_t lead = 0;
                    while (lead < cur.text.size()) {
                        size_t m = charLength(static_cast<unsigned char>(cur.text[lead]));
                        if (lead + m >= cur.text.size()) break;
                        lead += m;
                    }
                    uint32_t prev = codePoint(cur.text, lead, cur.text.size() - lead);
                    if (wide(prev)) flush();
                }
                cur.text += ch;
            }
            flush();
        }
        // Pieces into lines.
        Line line;
        line.align = align;
        double x = 0;
        auto place = [&](const std::string& piece, size_t st) {
            const Style& s = styles[st];
            double w = widthOf(s.font, piece);
            // Text of the same look extends the last run. The joined text is measured whole,
            // because the browser's spacing between letters can make it differ from the sum of its
            // parts.
            if (!line.runs.empty() && line.runs.back().font == s.font && line.runs.back().color == s.color &&
                line.runs.back().underline == s.underline) {
                Run& r = line.runs.back();
                r.text += piece;
                r.width = widthOf(r.font, r.text);
                x = r.x + r.width;
            } else {
                line.runs.push_back({piece, s.font, x, w, s.color, s.underline});
                x += w;
            }
        };
        auto newLine = [&](size_t st) {
            finishLine(line, st);
            line = Line{};
            // The fresh Line has lost the paragraph's alignment, so it is set again.
            line.align = align;
            x = 0;
        };
        for (auto& p : pieces) {
            if (p.lineBreak) {
                newLine(p.style);
                continue;
            }
            const Style& s = styles[p.style];
            if (wrap) {
                std::string body = p.text;
                size_t keep = body.find_last_not_of(' ');
                // Only the word without its trailing spaces has to fit. At x 60 in a width of 100,
                // a word 40 wide stays on the line even with a space after it, and finishLine cuts
                // that space if the line ends there.
                std::string word = keep == std::string::npos ? std::string() : body.substr(0, keep + 1);
                double w = widthOf(s.font, word);
                // With x at 0 the piece stays, or a word too long for any line would leave a blank
                // one above it. The small tolerance keeps rounding from wrapping text that fits
                // exactly.
                if (x > 0 && x + w > wrapWidth + 1e-6) newLine(p.style);
                if (w > wrapWidth + 1e-6) {
                    // A word longer than a line breaks between its characters.
                    std::string part;
                    for (size_t i = 0; i < p.text.size();) {
                        size_t n = std::min(charLength(static_cast<unsigned char>(p.text[i])), p.text.size() - i);
                        std::string ch = p.text.substr(i, n);
                        i += n;
                        // The last condition puts at least one character on each line, however
                        // narrow the box. With characters 10 wide and a width of 25, "abcde"
                        // becomes "ab", "cd" and "e". Spaces never force a break.
                        if (ch != " " && x + widthOf(s.font, part + ch) > wrapWidth + 1e-6 && (x > 0 || !part.empty())) {
                            if (!part.empty()) place(part, p.style);
                            part.clear();
                            newLine(p.style);
                        }
                        part += ch;
                    }
                    // The rest stays on an open line, so the next piece can follow it there.
                    if (!part.empty()) place(part, p.style);
                    continue;
                }
            }
            place(p.text, p.style);
        }
        // Runs for every paragraph, even one without pieces. Text ending in a break therefore gets
        // an empty last line: "a\n" makes two.
        finishLine(line, lastStyle);
    }
    metrics_.lines = int(lines_.size());
    metrics_.height = lines_.empty() ? 0 : lines_.back().top + lines_.back().height;
    if (empty_) metrics_.width = 0;
}

// For a box of 100 and a line of 40 the offset is 30 centred and 60 at the right. A line wider
// than its box gets a negative offset: at 120 wide, centring gives -10 and it overhangs both sides
// alike.
double WebTextLayout::lineOffset(const Line& l, double boxWidth) const {
    switch (l.align) {
        case TextAlign::Center: return (boxWidth - l.width) / 2;
        case TextAlign::Right: return boxWidth - l.width;
        case TextAlign::Left: break;
    }
    return 0;
}

void WebTextLayout::draw(double boxWidth, double alpha) const {
    // Empty text has a line for its height but no runs to send.
    if (empty_) return;
    for (auto& l : lines_) {
        double x0 = lineOffset(l, boxWidth);
        // A run's x counts from the left end of its line, so the alignment offset is added here.
        // The box width can thus differ between draws without a new layout.
        for (auto& r : l.runs)
            dh_text_draw(r.font.c_str(), r.text.data(), r.text.size(), x0 + r.x, l.baseline, r.color, alpha,
                         r.underline ? 1 : 0, r.width, kTextScale);
    }
}

TextMetrics WebTextMeasurer::measure(const RichText& text, const TextFormat& format, double wrapWidth) {
    // Builds a whole layout for its metrics and drops it, so repeated measuring leans on the
    // cached widths.
    return WebTextLayout(text, format, wrapWidth).metrics();
}

}  // namespace eng
