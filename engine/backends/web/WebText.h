#pragma once
// Text laid out with the browser's canvas text: measured and drawn from the same layout, so a
// text field's size is that of what appears. Units are stage units; the box's top left is the
// origin; lines start at the top and each is placed across the box by its paragraph's
// alignment. Lines wrap at spaces, and between characters of Chinese text or of a word too long
// for its line (as the desktop's layout does).
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/text/TextMeasurer.h"

namespace eng {

class WebTextLayout {
public:
    struct Run {
        std::string text, font;  // font: a CSS font
        double x = 0, width = 0;  // within its line
        uint32_t color = 0;
        bool underline = false;
    };
    struct Line {
        std::vector<Run> runs;
        double width = 0, top = 0, height = 0, baseline = 0;  // baseline from the layout's top
        TextAlign align = TextAlign::Left;
    };

    WebTextLayout(const RichText& text, const TextFormat& format, double wrapWidth);
    const TextMetrics& metrics() const { return metrics_; }
    const std::vector<Line>& lines() const { return lines_; }
    bool empty() const { return empty_; }
    double lineOffset(const Line& l, double boxWidth) const;
    // Draws with the canvas's current matrix, the box's top left at (x, y) of it.
    void draw(double boxWidth, double alpha) const;

private:
    std::vector<Line> lines_;
    TextMetrics metrics_;
    bool empty_ = true;
};

class WebTextMeasurer : public TextMeasurer {
public:
    TextMetrics measure(const RichText& text, const TextFormat& format, double wrapWidth) override;
};

// The CSS font families for a face of the game's texts: the face itself, then the game's sans
// with Chinese glyphs.
std::string webFontFamilies(const std::string& face);

}  // namespace eng
