#pragma once
// A text field: plain or rich text in a box, wrapped or not, with measured text size.
#include <optional>

#include "engine/display/DisplayObject.h"
#include "engine/text/RichText.h"
#include "engine/text/TextMeasurer.h"

namespace eng {

enum class AutoSize { None, Left, Center, Right };

class TextField : public DisplayObject {
public:
    TextField();
    DisplayKind kind() const override { return DisplayKind::Text; }
    bool interactive() const override { return true; }

    // Plain text: shown as it is, markup characters included.
    const std::string& text() const { return plain_; }
    void setText(std::string_view t);
    // Rich text (see RichText for the markup).
    const std::string& htmlText() const { return html_; }
    void setHtmlText(std::string_view markup);
    const RichText& richText() const { return rich_; }

    const TextFormat& defaultTextFormat() const { return format_; }
    void setDefaultTextFormat(const TextFormat& f);

    // The box; setting width or height changes the box, not the scale.
    double width() const override { return box_.width * std::abs(scaleX()); }
    double height() const override { return box_.height * std::abs(scaleY()); }
    void setWidth(double w) override;
    void setHeight(double h) override;
    double boxWidth() const { return box_.width; }
    double boxHeight() const { return box_.height; }

    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize a);

    // Size of the laid-out text, from the installed measurer.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;

    Rect contentBounds() const override { return box_; }
    bool hitsContent(Point local) const override { return box_.contains(local); }
    // Bumped whenever what the field shows changes; drawing caches key on it.
    uint64_t layoutRevision() const { return layoutRevision_; }

private:
    void changed();
    const TextMetrics& metrics() const;
    void applyAutoSize();

    std::string plain_, html_;
    RichText rich_;
    TextFormat format_;
    Rect box_{0, 0, 100, 100};
    bool wordWrap_ = false, multiline_ = false;
    AutoSize autoSize_ = AutoSize::None;
    mutable std::optional<TextMetrics> metrics_;
    uint64_t layoutRevision_ = 0;
};

}  // namespace eng
