#pragma once
// Rich text as data: the markup subset of the game's texts.
//
// Supported: line breaks ("\n", "<br>", "<br/>"), <b>, <i>, <u>, <font color="#RRGGBB"
// size="N" face="...">, <p align="left|center|right"> (a paragraph), and the entities &lt;
// &gt; &amp; &quot; &apos; &nbsp; &#N; &#xN;. Unknown tags are dropped, their text kept;
// broken markup never fails: what cannot be read as a tag is text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextFormat.h"

namespace eng {

struct TextStyle {
    bool bold = false, italic = false, underline = false;
    std::optional<uint32_t> color;
    std::optional<double> size;
    std::optional<std::string> font;
    bool operator==(const TextStyle&) const = default;
};

struct TextSpan {
    std::string text;  // UTF-8; "\n" is a line break
    TextStyle style;
};

struct TextParagraph {
    std::optional<TextAlign> align;
    std::vector<TextSpan> spans;
};

class RichText {
public:
    static RichText parse(std::string_view markup);
    static RichText plain(std::string_view text);

    const std::vector<TextParagraph>& paragraphs() const { return paragraphs_; }
    // The text as displayed: markup taken out, entities decoded, paragraphs joined by "\n".
    std::string plainText() const;
    // Number of characters (code points) of plainText().
    size_t displayedLength() const;
    bool empty() const;

private:
    std::vector<TextParagraph> paragraphs_;
};

// Number of UTF-8 code points.
size_t utf8Length(std::string_view s);

}  // namespace eng
