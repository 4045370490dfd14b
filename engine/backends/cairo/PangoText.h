#pragma once
// Text layout with Pango, shared by measuring and drawing: a text is measured from the very
// layout it is drawn with, so textWidth and textHeight are the size of what appears.
//
// Units are stage units throughout (a font size of 16 is 16 units, whatever the output scale).
// The box's top left is the origin: there is no gutter. Lines start at the top; each line is
// placed across the box by the alignment of its paragraph. Glyph positions are not hinted, so
// a layout is the same at every output scale.
#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/text/TextMeasurer.h"

namespace eng {

class TextLayout {
public:
    TextLayout(const RichText& text, const TextFormat& format, double wrapWidth);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const TextMetrics& metrics() const { return metrics_; }
    bool empty() const { return empty_; }
    // Draws the text with the current cairo matrix, the box's top left at the origin.
    void draw(cairo_t* cr, double boxWidth) const;
    // The logical rectangle of every line within a box of that width, in the box's space.
    std::vector<Rect> lineRects(double boxWidth) const;
    // The text of every line, as laid out, and whether it starts a paragraph (the first line
    // and every line after a line break of the text itself); a wrapped paragraph goes on in the
    // lines after it that do not.
    struct LineText {
        std::string text;
        bool paragraphStart;
    };
    std::vector<LineText> lineTexts() const;

private:
    struct Line {
        PangoLayoutLine* line;  // owned by layout_
        double x, width;        // logical extent, in the line's own space
        double top, height, baseline;
        TextAlign align;
    };
    double lineOffset(const Line& l, double boxWidth) const;

    PangoLayout* layout_ = nullptr;
    std::vector<Line> lines_;
    TextMetrics metrics_;
    bool empty_ = true;
};

// The measurer whose numbers agree with the cairo renderer's drawing.
class PangoTextMeasurer : public TextMeasurer {
public:
    TextMetrics measure(const RichText& text, const TextFormat& format, double wrapWidth) override;
};

// The font families tried for a face of the game's texts: the face itself, then the game's own
// Latin and Chinese fonts. "sans" (and an empty face) stands for those two.
std::string fontFamilies(const std::string& face);

// The folder of the game's own fonts: "fonts" in the content folder (empty when the content
// comes from no folder).
std::string gameFontFolder();
// Adds the game's own fonts to fontconfig's, once, before the first layout; every font map made
// afterwards finds them. Traces when they cannot be read (installed fonts then draw the texts).
void useGameFonts();

}  // namespace eng
