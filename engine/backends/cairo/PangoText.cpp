/*
 * Builds one Pango layout per rich text and reads from it the sizes, line boxes and line strings
 * that callers ask for, then draws those same lines with cairo. The TextLayout constructor does
 * all the shaping and line breaking; the other methods read the stored lines and apply the box
 * width only then, so one layout can serve boxes of different widths. All layouts share one
 * context, made at the first layout, which registers the game's fonts before its font map exists.
 * The font folder is looked up just once, so the file service has to be in place by then.
 */
#include "engine/backends/cairo/PangoText.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {

// The game's own two fonts first (content/fonts), then installed ones should those be missing.
constexpr const char* kDefaultFamilies = "House Sans,House Hei,WenQuanYi Micro Hei,Noto Sans CJK SC,sans-serif";

// Whether the fonts the texts are drawn with cover Chinese; without one the texts show boxes.
void checkChineseFont() {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(kDefaultFamilies));
    if (!pat) return;
    FcCharSet* want = FcCharSetCreate();
    FcCharSetAddChar(want, 0x95E8);  // 门
    FcPatternAddCharSet(pat, FC_CHARSET, want);
    // Fontconfig expects both substitutions on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcCharSet* have = nullptr;
    // A match is merely the closest font and may still lack the character, so its own character
    // set is asked. That set belongs to the match and is not destroyed separately.
    bool ok = match && FcPatternGetCharSet(match, FC_CHARSET, 0, &have) == FcResultMatch &&
              FcCharSetHasChar(have, 0x95E8);
    if (!ok) trace("text", "no font has Chinese glyphs: neither the game's own nor an installed one");
    if (match) FcPatternDestroy(match);
    FcCharSetDestroy(want);
    FcPatternDestroy(pat);
}

// One Pango context for every layout, measured and drawn: unhinted metrics and unrounded glyph
// positions, so that a layout does not depend on the scale it is drawn at. It has a font map
// of its own, let go at exit so that the font caches are freed (layouts still alive then keep
// what they use, and fontconfig is then left alone).
struct LayoutContext {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    LayoutContext() {
        // Comes before the check, which would otherwise judge the installed fonts alone.
        useGameFonts();
        checkChineseFont();
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, fo);
        cairo_font_options_destroy(fo);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~LayoutContext() {
        // The SVG library's text draws through this thread's default font map: it goes first.
        pango_cairo_font_map_set_default(nullptr);
        g_object_unref(context);
        // The weak pointer makes GLib set fontMap to null if the unref below frees the map. A
        // layout still alive holds the context and through it the map, so fontMap then stays
        // non-null and FcFini is skipped.
        g_object_add_weak_pointer(G_OBJECT(fontMap), reinterpret_cast<gpointer*>(&fontMap));
        g_object_unref(fontMap);
        // With no font map left, fontconfig's own tables can go too.
        if (!fontMap) FcFini();
    }
};

PangoContext* layoutContext() {
    // Built on the first call and destroyed at exit. The caller borrows the pointer; each layout
    // takes its own reference.
    static LayoutContext lc;
    return lc.context;
}

double saneSize(double s) {
    // NaN, infinite, zero and negative sizes become 12; others are clamped, so 0.5 gives 1 and
    // 5000 gives 1000.
    if (!std::isfinite(s) || s <= 0) return 12;
    return std::clamp(s, 1.0, 1000.0);
}

// Valid UTF-8 without control characters other than line breaks and tabs; "\r\n" and a lone
// "\r" become "\n".
std::string cleanText(const std::string& s) {
    gchar* valid = g_utf8_make_valid(s.data(), gssize(s.size()));
    std::string out;
    out.reserve(s.size());
    for (const char* p = valid; *p; ++p) {
        // Unsigned, because the bytes of multi-byte characters are 0x80 and up; as negative chars
        // they would fail the 0x20 test and be dropped.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            out += '\n';
            if (p[1] == '\n') ++p;
        } else if (c >= 0x20 || c == '\n' || c == '\t') {
            out += char(c);
        }
    }
    g_free(valid);
    return out;
}

double units(int v) { return pango_units_to_double(v); }

}  // namespace

std::string gameFontFolder() {
    const std::string root = services().files ? services().files->root() : std::string();
    return root.empty() ? std::string() : root + "/fonts";
}

void useGameFonts() {
    // The static runs the lambda once and keeps its result, so a failed attempt is not repeated.
    static const bool added = [] {
        const std::string dir = gameFontFolder();
        if (dir.empty()) {
            trace("text", "the content comes from no folder: installed fonts draw the texts");
            return false;
        }
        if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(dir.c_str()))) {
            trace("text", "the game's fonts cannot be read from ", dir, ": installed fonts draw the texts");
            return false;
        }
        return true;
    }();
    (void)added;
}

std::string fontFamilies(const std::string& face) {
    std::string f;
    // The lowercase copy serves only the comparison: "Arial" is returned with its case kept, ahead
    // of the default families. The cast is needed because tolower is undefined for negative
    // values.
    for (char c : face) f += char(std::tolower(static_cast<unsigned char>(c)));
    if (f.empty() || f == "sans" || f == "_sans" || f == "sans-serif") return kDefaultFamilies;
    return face + "," + kDefaultFamilies;
}

TextLayout::TextLayout(const RichText& text, const TextFormat& format, double wrapWidth) {
    layout_ = pango_layout_new(layoutContext());

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, fontFamilies(format.font).c_str());
    // An absolute size is not scaled by the font resolution: 16 becomes 16384 Pango units.
    pango_font_description_set_absolute_size(desc, saneSize(format.size) * PANGO_SCALE);
    pango_font_description_set_weight(desc, format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);

    // The text, with every span's look as attributes over its byte range (no markup, so the
    // text needs no escaping).
    std::string all;
    std::vector<std::pair<size_t, TextAlign>> paragraphs;  // byte offset where each starts
    PangoAttrList* attrs = pango_attr_list_new();
    for (auto& para : text.paragraphs()) {
        // Tests the paragraph list, not the text, so an empty first paragraph still gets its line
        // break. Paragraphs "ab" and "cd" start at bytes 0 and 3.
        if (!paragraphs.empty()) all += '\n';
        paragraphs.emplace_back(all.size(), para.align.value_or(format.align));
        for (auto& span : para.spans) {
            std::string t = cleanText(span.text);
            if (t.empty()) continue;
            // Offsets are taken after cleaning, since cleaning can change the byte count and Pango
            // indexes attributes by byte.
            guint start = guint(all.size());
            all += t;
            guint end = guint(all.size());
            auto add = [&](PangoAttribute* a) {
                a->start_index = start;
                a->end_index = end;
                // The list takes ownership of the attribute, so it is not freed here.
                pango_attr_list_insert(attrs, a);
            };
            const TextStyle& st = span.style;
            uint32_t c = st.color.value_or(format.color);
            // Multiplying by 257 stretches 8 bits to 16: 0xFF becomes 65535. Bits above the lowest
            // 24 are ignored.
            add(pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                          guint16((c & 0xFF) * 257)));
            // A span can add bold to the format but cannot take it away; italic and underline work
            // the same way.
            add(pango_attr_weight_new(st.bold || format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
            add(pango_attr_style_new(st.italic || format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
            if (st.underline || format.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (st.size) add(pango_attr_size_new_absolute(int(saneSize(*st.size) * PANGO_SCALE)));
            if (st.font) add(pango_attr_family_new(fontFamilies(*st.font).c_str()));
        }
    }
    // Keeps front() valid in the line loop below when the text has no paragraphs.
    if (paragraphs.empty()) paragraphs.emplace_back(0, format.align);
    empty_ = all.empty();
    pango_layout_set_text(layout_, all.data(), int(all.size()));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
    if (std::isfinite(format.leading) && format.leading != 0)
        pango_layout_set_spacing(layout_, int(format.leading * PANGO_SCALE));
    if (wrapWidth > 0 && std::isfinite(wrapWidth)) {
        // The cap keeps the product within an int: 1e6 * 1024 is 1,024,000,000. A zero, negative
        // or non-finite width leaves the text unwrapped.
        pango_layout_set_width(layout_, int(std::min(wrapWidth, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }

    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    // Pango gives even an empty text one line, so the body can run before the first advance.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle own, inLayout;
        pango_layout_line_get_extents(line, nullptr, &own);
        pango_layout_iter_get_line_extents(it, nullptr, &inLayout);
        TextAlign align = paragraphs.front().second;
        // The last paragraph starting at or before the line's first byte wins, so wrapped lines
        // keep their paragraph's alignment. With starts 0 and 3, a line at byte 4 takes the
        // second.
        for (auto& [at, a] : paragraphs)
            if (size_t(line->start_index) >= at) align = a;
        lines_.push_back({line, units(own.x), units(own.width), units(inLayout.y), units(inLayout.height),
                          units(pango_layout_iter_get_baseline(it)), align});
        metrics_.width = std::max(metrics_.width, units(own.width));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    metrics_.height = units(logical.height);
    metrics_.lines = int(lines_.size());
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

// For a box of 100 and a line of 40, center gives 30 and right gives 60. A line wider than the box
// gets a negative offset and sticks out on the left: 120 centered in 100 gives -10.
double TextLayout::lineOffset(const Line& l, double boxWidth) const {
    switch (l.align) {
        case TextAlign::Center: return (boxWidth - l.width) / 2;
        case TextAlign::Right: return boxWidth - l.width;
        case TextAlign::Left: break;
    }
    return 0;
}

void TextLayout::draw(cairo_t* cr, double boxWidth) const {
    if (empty_) return;
    for (auto& l : lines_) {
        // Subtracting l.x puts the line's logical left edge, not its origin, at the offset. Pango
        // draws from the baseline, hence the y.
        cairo_move_to(cr, lineOffset(l, boxWidth) - l.x, l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
    }
}

std::vector<TextLayout::LineText> TextLayout::lineTexts() const {
    std::vector<LineText> out;
    const char* all = pango_layout_get_text(layout_);
    for (const Line& l : lines_)
        out.push_back({std::string(all + l.line->start_index, size_t(l.line->length)), l.line->is_paragraph_start != 0});
    return out;
}

std::vector<Rect> TextLayout::lineRects(double boxWidth) const {
    std::vector<Rect> out;
    for (auto& l : lines_) out.push_back({lineOffset(l, boxWidth), l.top, l.width, l.height});
    return out;
}

TextMetrics PangoTextMeasurer::measure(const RichText& text, const TextFormat& format, double wrapWidth) {
    // The metrics are copied out before the temporary layout is destroyed.
    return TextLayout(text, format, wrapWidth).metrics();
}

}  // namespace eng
