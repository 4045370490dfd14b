#pragma once
// What the library needs to know of an SVG document without drawing it: its size in stage
// units, from the root's width and height (px, or pt, pc, mm, cm, in), else its viewBox.
#include <optional>
#include <string>
#include <string_view>

#include "engine/display/Geometry.h"

namespace eng {

struct SvgInfo {
    double width = 0, height = 0;
};

// Answers the size, or nothing (with the reason in *error) when the text is not an SVG
// document of a usable size.
std::optional<SvgInfo> readSvgInfo(std::string_view text, std::string* error = nullptr);

// A length as SVG writes it ("600", "600px", "12.5mm"), in user units; nothing for
// percentages and what cannot be read.
std::optional<double> svgLength(std::string_view s);

}  // namespace eng
