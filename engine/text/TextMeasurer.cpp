/*
 * Holds the process-wide measurer and the simple fallback. The fallback walks each span one code
 * point at a time, adds up advances, and closes a line at a line break, at the wrap width or at
 * the end of a paragraph.
 */
#include "engine/text/TextMeasurer.h"

#include <algorithm>

namespace eng {

namespace {
std::shared_ptr<TextMeasurer>& current() {
    static std::shared_ptr<TextMeasurer> m = std::make_shared<SimpleTextMeasurer>();
    return m;
}

// Decodes the next code point of s at i and moves i past it.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = s[i];
    // The lead byte gives the length, and any other byte counts as one: C3 A9 becomes (3 << 6) |
    // 0x29 = 0xE9.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    return cp;
}
}  // namespace

TextMeasurer& textMeasurer() { return *current(); }

void setTextMeasurer(std::shared_ptr<TextMeasurer> m) {
    current() = m ? std::move(m) : std::make_shared<SimpleTextMeasurer>();
}

TextMetrics SimpleTextMeasurer::measure(const RichText& text, const TextFormat& format, double wrapWidth) {
    TextMetrics m;
    double lineW = 0, lineH = 0, total = 0;
    auto endLine = [&] {
        // A line without characters takes the height of the default format.
        if (lineH <= 0) lineH = format.size * 1.2;
        m.width = std::max(m.width, lineW);
        // Leading goes between lines, so the first line gets none.
        total += lineH + (m.lines ? format.leading : 0);
        ++m.lines;
        lineW = 0, lineH = 0;
    };
    for (auto& para : text.paragraphs()) {
        for (auto& span : para.spans) {
            double size = span.style.size.value_or(format.size);
            for (size_t i = 0; i < span.text.size();) {
                uint32_t cp = nextCodePoint(span.text, i);
                if (cp == '\n') {
                    endLine();
                    continue;
                }
                double adv = (cp < 0x1100 ? 0.55 : 1.0) * size;
                // Wraps at any character, not at words. At size 12 a Latin character is 6.6 wide,
                // so a width of 20 holds three (19.8). The last test lets a character wider than
                // the limit stand alone instead of leaving an empty line before it.
                if (wrapWidth > 0 && lineW + adv > wrapWidth && lineW > 0) endLine();
                lineW += adv;
                lineH = std::max(lineH, size * 1.2);
            }
        }
        endLine();
    }
    m.height = total;
    return m;
}

}  // namespace eng
