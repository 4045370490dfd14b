/*
 * Finds the size of an SVG picture from its root element. readSvgInfo parses the text into a
 * document it throws away, reads width and height through svgLength, and falls back on the viewBox
 * for what they do not give. A failure returns nothing and puts the reason in *error, if the
 * caller passed one. svgLength also stands on its own for other lengths, such as stroke widths.
 */
#include "engine/content/SvgInfo.h"

#include <charconv>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "engine/services/Xml.h"
#include "engine/text/Decimal.h"

namespace eng {

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
}

std::vector<double> numbers(std::string_view s) {
    std::vector<double> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
        if (i >= s.size()) break;
        double v = 0;
        auto r = readDecimal(s.data() + i, s.data() + s.size());
        // One bad entry empties the whole list, so a damaged viewBox counts as absent instead of
        // being half used.
        if (!r.ok) return {};
        v = r.value;
        out.push_back(v);
        i = size_t(r.end - s.data());
    }
    return out;
}
}  // namespace

// Gives the length in CSS pixels: "72pt" is 72 × 96 / 72 = 96. Text without a leading number, or
// with a unit not listed here, gives nothing, and the caller keeps its own default.
std::optional<double> svgLength(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto r = readDecimal(s.data(), s.data() + s.size());
    if (!r.ok) return std::nullopt;
    v = r.value;
    std::string_view unit = trim(std::string_view(r.end, size_t(s.data() + s.size() - r.end)));
    // CSS units at 96 per inch.
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v * 96.0 / 72.0;
    if (unit == "pc") return v * 16.0;
    if (unit == "in") return v * 96.0;
    if (unit == "cm") return v * 96.0 / 2.54;
    if (unit == "mm") return v * 96.0 / 25.4;
    return std::nullopt;  // %, em and the like say nothing about the size
}

std::optional<SvgInfo> readSvgInfo(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<SvgInfo> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), kXmlParseFlags, pugi::encoding_auto);
    if (!res) return fail(std::string("not well-formed XML: ") + res.description() + " at byte " + std::to_string(res.offset));
    pugi::xml_node root = doc.document_element();
    std::string_view name = root.name();
    // A prefixed root such as <svg:svg> is accepted too.
    if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
    if (name != "svg") return fail("the root element is <" + std::string(root.name()) + ">, not <svg>");

    SvgInfo info;
    std::vector<double> vb = numbers(root.attribute("viewBox").value());
    bool haveVb = vb.size() == 4 && vb[2] > 0 && vb[3] > 0;
    auto w = svgLength(root.attribute("width").value());
    auto h = svgLength(root.attribute("height").value());
    // A width of "100%" reads as not given, so it leads to the viewBox as a missing one does.
    if (w && h) {
        info.width = *w, info.height = *h;
    } else if (haveVb) {
        // One given length keeps the viewBox's proportions.
        double aspect = vb[3] / vb[2];
        // With a viewBox of 200 × 100 the aspect is 0.5, so a width of 50 alone gives a height of
        // 25.
        if (w) info.width = *w, info.height = *w * aspect;
        else if (h) info.height = *h, info.width = *h / aspect;
        else info.width = vb[2], info.height = vb[3];
    } else {
        return fail("no usable width and height and no viewBox");
    }
    // Width and height can be given and still be zero or negative. Later code divides by scales
    // made from them, so they are refused here.
    if (!(info.width > 0) || !(info.height > 0)) return fail("its size is empty");
    return info;
}

}  // namespace eng
