/*
 * Keeps a text field's plain, markup and parsed texts in step and measures the laid-out text on
 * demand. Setters that affect the measured size end in changed(), which refits the box and marks
 * the field for redrawing.
 */
#include "engine/display/TextField.h"

#include <cmath>

namespace eng {

TextField::TextField() : rich_(RichText::plain("")) {}

void TextField::changed() {
    // Must come before applyAutoSize(), which would otherwise fit the box to the size of the old
    // text.
    metrics_.reset();
    ++layoutRevision_;
    applyAutoSize();
    invalidate();
}

void TextField::setText(std::string_view t) {
    plain_ = std::string(t);
    html_ = plain_;
    rich_ = RichText::plain(plain_);
    changed();
}

void TextField::setHtmlText(std::string_view markup) {
    html_ = std::string(markup);
    rich_ = RichText::parse(markup);
    plain_ = rich_.plainText();
    changed();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
    if (format_ == f) return;
    format_ = f;
    changed();
}

void TextField::setWidth(double w) {
    if (box_.width == w) return;
    box_.width = std::max(0.0, w);
    changed();
}

void TextField::setHeight(double h) {
    if (box_.height == h) return;
    box_.height = std::max(0.0, h);
    // Height plays no part in measuring, so the cached metrics stay valid and only the revision
    // moves.
    ++layoutRevision_;
    invalidate();
}

void TextField::setWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    changed();
}

void TextField::setAutoSize(AutoSize a) {
    autoSize_ = a;
    changed();
}

const TextMetrics& TextField::metrics() const {
    // Without word wrap the measurer gets 0 instead of the box width, so the result does not
    // depend on the box.
    if (!metrics_) metrics_ = textMeasurer().measure(rich_, format_, wordWrap_ ? box_.width : 0);
    return *metrics_;
}

double TextField::textWidth() const { return metrics().width; }
double TextField::textHeight() const { return metrics().height; }
int TextField::numLines() const { return metrics().lines; }

void TextField::applyAutoSize() {
    if (autoSize_ == AutoSize::None) return;
    const TextMetrics& m = metrics();
    // A box at x 10 that shrinks from 100 to 60 wide moves to x 50 for Right (right edge still
    // 110) and to x 30 for Center.
    double oldW = box_.width;
    if (!wordWrap_) box_.width = m.width;
    box_.height = m.height;
    // Keep the anchored edge where it was.
    if (autoSize_ == AutoSize::Center) box_.x += (oldW - box_.width) / 2;
    else if (autoSize_ == AutoSize::Right) box_.x += oldW - box_.width;
}

}  // namespace eng
