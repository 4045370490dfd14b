#pragma once
// Measuring laid-out text. The drawing backend installs a measurer whose numbers agree with
// what it draws; headless runs without one use a simple fixed-advance measurer.
#include <memory>

#include "engine/text/RichText.h"
#include "engine/text/TextFormat.h"

namespace eng {

struct TextMetrics {
    double width = 0;   // widest line
    double height = 0;  // all lines
    int lines = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // wrapWidth <= 0: no wrapping.
    virtual TextMetrics measure(const RichText& text, const TextFormat& format, double wrapWidth) = 0;
};

// Latin characters advance 0.55 em, CJK and other wide characters 1 em; lines are 1.2 em.
class SimpleTextMeasurer : public TextMeasurer {
public:
    TextMetrics measure(const RichText& text, const TextFormat& format, double wrapWidth) override;
};

TextMeasurer& textMeasurer();
void setTextMeasurer(std::shared_ptr<TextMeasurer> m);  // nullptr restores the simple one

}  // namespace eng
