// Rich text from the catalogues and from the network: any bytes parse, and two things hold that
// a fault of the parser would break:
// - any text, escaped, reads back as exactly that text (so does the plain text of the input);
// - what the input parses to, written back as markup, parses to the same paragraphs, styles and
//   texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/text/RichText.h"
#include "engine/text/TextMeasurer.h"

namespace {

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\r') out += "&#13;";  // a raw one would read as a line break
        else out += c;
    }
    return out;
}

std::string openTags(const eng::TextStyle& s) {
    std::string out;
    if (s.bold) out += "<b>";
    if (s.italic) out += "<i>";
    if (s.underline) out += "<u>";
    if (s.color || s.size || s.font) {
        out += "<font";
        if (s.color) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " color=\"#%06x\"", unsigned(*s.color));
            out += buf;
        }
        if (s.size) {
            char buf[40];
            std::snprintf(buf, sizeof buf, " size=\"%.17g\"", *s.size);
            out += buf;
        }
        if (s.font) {
            // A face never holds "<" or ">" (they end the tag); quote it with a mark it lacks.
            const std::string& f = *s.font;
            if (f.find('"') == std::string::npos) out += " face=\"" + f + "\"";
            else if (f.find('\'') == std::string::npos) out += " face='" + f + "'";
            else out += " face=" + f + " ";  // a bare value has no spaces
        }
        out += ">";
    }
    return out;
}

std::string closeTags(const eng::TextStyle& s) {
    std::string out;
    if (s.color || s.size || s.font) out += "</font>";
    if (s.underline) out += "</u>";
    if (s.italic) out += "</i>";
    if (s.bold) out += "</b>";
    return out;
}

std::string toMarkup(const eng::RichText& r) {
    static const char* align[] = {"left", "center", "right"};
    std::string out;
    for (size_t p = 0; p < r.paragraphs().size(); ++p) {
        auto& para = r.paragraphs()[p];
        if (para.align) out += std::string("<p align=\"") + align[int(*para.align)] + "\">";
        else if (p > 0) out += "<p>";
        for (auto& span : para.spans) out += openTags(span.style) + escape(span.text) + closeTags(span.style);
    }
    return out;
}

bool same(const eng::RichText& a, const eng::RichText& b) {
    if (a.paragraphs().size() != b.paragraphs().size()) return false;
    for (size_t p = 0; p < a.paragraphs().size(); ++p) {
        auto& x = a.paragraphs()[p];
        auto& y = b.paragraphs()[p];
        if (x.align != y.align || x.spans.size() != y.spans.size()) return false;
        for (size_t s = 0; s < x.spans.size(); ++s)
            if (x.spans[s].text != y.spans[s].text || !(x.spans[s].style == y.spans[s].style)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    eng::RichText r = eng::RichText::parse(in);
    std::string shown = r.plainText();
    (void)r.displayedLength();
    eng::SimpleTextMeasurer m;
    eng::TextFormat f;
    (void)m.measure(r, f, 100);

    if (eng::RichText::parse(escape(in)).plainText() != in) __builtin_trap();
    if (eng::RichText::parse(escape(shown)).plainText() != shown) __builtin_trap();
    if (!same(eng::RichText::parse(toMarkup(r)), r)) __builtin_trap();
    return 0;
}
