#pragma once
#include <cstdint>
#include <string>

namespace eng {

enum class TextAlign { Left, Center, Right };

// The default look of a text field's text; rich text overrides parts of it per span.
struct TextFormat {
    std::string font = "sans";
    double size = 12;
    uint32_t color = 0x000000;
    bool bold = false, italic = false, underline = false;
    TextAlign align = TextAlign::Left;
    double leading = 0;  // extra space between lines
    bool operator==(const TextFormat&) const = default;
};

}  // namespace eng
