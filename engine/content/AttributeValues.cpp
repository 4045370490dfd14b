/*
 * Turns attribute text into typed values. The scalar parsers trim blanks first and answer an empty
 * optional for what they refuse, leaving the wording of the problem to the caller, while
 * addHitShape() writes the reason itself and draws into the Graphics only when the whole text is
 * valid.
 */
#include "engine/content/AttributeValues.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/content/Words.h"
#include "engine/text/Decimal.h"

namespace eng::clipfile {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> parseNumber(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    // A leading plus is dropped here. parseInt() has no such step and from_chars refuses one, so
    // "+3" is a number but not a whole number.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    if (!readDecimal(s, v)) return std::nullopt;
    return v;
}

std::optional<int> parseInt(std::string_view s) {
    s = trim(s);
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end must be reached, or "12px" would pass as 12; a value too large for an int sets r.ec.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<bool> parseBool(std::string_view s) {
    s = trim(s);
    if (s == "true" || s == "yes" || s == "1") return true;
    if (s == "false" || s == "no" || s == "0") return false;
    return std::nullopt;
}

std::optional<uint32_t> parseColor(std::string_view s) {
    s = trim(s);
    if (s.size() < 2 || s.front() != '#') return std::nullopt;
    s.remove_prefix(1);
    if (s.size() != 3 && s.size() != 6) return std::nullopt;
    uint32_t v = 0;
    // from_chars stops quietly at the first character that is not a digit, so without this check
    // "#12zz56" would pass as 0x12.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (r.ec != std::errc()) return std::nullopt;
    // Each digit of the short form is doubled: "#f80" gives 0xFF0000, 0x8800 and 0, together
    // 0xFF8800.
    if (s.size() == 3) v = ((v >> 8 & 0xF) * 0x110000) | ((v >> 4 & 0xF) * 0x1100) | ((v & 0xF) * 0x11);
    return v;
}


std::optional<std::vector<double>> parseNumbers(std::string_view s) {
    std::vector<double> out;
    // One bad word refuses the whole list; text without words gives an empty list.
    for (auto& w : splitWords(s)) {
        auto v = parseNumber(w);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Hit shapes and shape commands from "rect x y w h", "ellipse x y w h", "circle cx cy r",
// "polygon x1,y1 x2,y2 ...". Fills are fully transparent: they only take hits.
bool addHitShape(Graphics& g, std::string_view text, std::string* error) {
    auto parts = splitWords(text);
    if (parts.empty()) {
        *error = "an empty hit shape";
        return false;
    }
    std::string kind = parts[0];
    std::vector<double> n;
    for (size_t i = 1; i < parts.size(); ++i) {
        auto v = parseNumber(parts[i]);
        if (!v) {
            *error = "\"" + parts[i] + "\" is not a number in the hit shape";
            return false;
        }
        n.push_back(*v);
    }
    if (kind == "rect" && n.size() == 4) g.fillRect(n[0], n[1], n[2], n[3], 0, 0);
    else if (kind == "ellipse" && n.size() == 4) g.fillEllipse(n[0], n[1], n[2], n[3], 0, 0);
    else if (kind == "circle" && n.size() == 3) g.fillCircle(n[0], n[1], n[2], 0, 0);
    else if (kind == "polygon" && n.size() >= 6 && n.size() % 2 == 0) {
        std::vector<Point> pts;
        // "polygon 0,0 10,0 10,5" holds six numbers and so three points, the fewest accepted.
        for (size_t i = 0; i + 1 < n.size(); i += 2) pts.push_back({n[i], n[i + 1]});
        g.fillPolygon(std::move(pts), 0, 0);
    } else {
        *error = "hit shape \"" + std::string(text) +
                 "\" is not one of: rect x y w h, ellipse x y w h, circle cx cy r, polygon x,y x,y x,y...";
        return false;
    }
    return true;
}

}  // namespace eng::clipfile
