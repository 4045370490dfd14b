#pragma once
// Reading attribute values of clip files: numbers, whole numbers, booleans, colours, lists of
// numbers and hit shapes. Each answers nothing (or false with the reason) for a malformed value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Graphics.h"

namespace eng::clipfile {

std::string_view trim(std::string_view s);
std::optional<double> parseNumber(std::string_view s);
std::optional<int> parseInt(std::string_view s);
std::optional<bool> parseBool(std::string_view s);
// "#rrggbb" or "#rgb".
std::optional<uint32_t> parseColor(std::string_view s);
// Numbers separated by spaces or commas.
std::optional<std::vector<double>> parseNumbers(std::string_view s);
// Hit shapes and shape commands from "rect x y w h", "ellipse x y w h", "circle cx cy r",
// "polygon x1,y1 x2,y2 ...". Fills are fully transparent: they only take hits.
bool addHitShape(Graphics& g, std::string_view text, std::string* error);

}  // namespace eng::clipfile
