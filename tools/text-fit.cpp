// text-fit: lays out every text of the catalogues in the box that shows it in the game, with the
// game's fonts and sizes, and fails on a text that does not fit or a glyph no font has.
//
//   text-fit [content-folder] [--quiet]
//
// The boxes come from the clips of the content folder (the text fields' size, font and size),
// the texts from its text/ catalogues; the default folder is the game's own. Where each text is
// shown, and how it is put in:
//   item names and mixture names   the title plate (titleText, panel/tf), one line; and the
//                                  subtitle line, where a found item is named
//   room lines, cutscene lines     the subtitle line (AssetSubtitle, tf/tf), wrapped to its width;
//                                  a cutscene entry is shown one line at a time
//   questions                      the confirm panel (AssetConfirmPanel, tf), wrapped, fixed height,
//                                  with every item name the game can put into them
//   "select_combine", "select_burn" the title plate
//   menu labels                    the text link's label (AssetTextLink, labelText), one line as
//                                  tall as the field; the link widens the field to its label
//   book pages                     the book's own pagination into TextPage's pageContentText
//   the walkthrough                AssetFeatureMovie's contenttext, fixed box
//   the credits (credits.xml)      AssetCreditMovie.roll's cnText and enText, fixed box
// A line wider than its box (for a wrapped box: a word wider than it, which the layout would
// have to cut), text taller than a fixed box, a one-line text that breaks, a character the
// installed fonts lack (Pango's unknown glyphs) or one the game's own fonts (the content's
// fonts/) lack is a failure; so is, in a wrapped box, a line break inside a Chinese word (an item
// name) and a paragraph that ends on a line holding one word alone. Texts no screen shows are checked
// for glyphs only.
//
// Prints every failure ("key [lang] box: reason") and a summary; exits 0 when everything fits,
// 1 on a failure, 2 on a bad command line or an unreadable content folder.
//
// --placements FILE also writes every placement, one JSON object a line, for the browser's
// layout to be judged the same way (tests/web/browser_test.py lays them out in the page):
//   {"key", "lang", "clip", "path", "text", "rich", "fit": "one-line"|"wrapped"|"fixed",
//    "words": [the pieces a wrapped layout may not cut]}
//   {"key", "lang", "book": the page's text, "words": [...]} for a book's page, which the
//    page's own reader cuts into sheets.
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/services/Services.h"
#include "engine/backends/cairo/PangoText.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"
#include "game/content/RoomLayout.h"
#include "game/content/TextPlacement.h"
#include "game/managers/LineBreaks.h"
#include "game/managers/TextContentManager.h"
#include "game/movies/house/Credits.h"
#include "game/navigation/Book.h"

namespace {

namespace fs = std::filesystem;

const char* const kLanguages[] = {"cn", "en"};

// The questions of the confirm panel, and the prompts of the combine and burn menus.
const std::set<std::string> kQuestions = {"confirm_exit", "confirm_restart", "confirm_mix", "confirm_abandon",
                                          "confirm_burn"};
const std::set<std::string> kMenuPrompts = {"select_combine", "select_burn"};
// Catalogue entries that no screen shows.
const std::set<std::string> kUnshownLabels = {"your_score", "your_name", "submit", "submit_success", "submit_fail"};
const std::set<std::string> kUnshownLines = {"break_green_door", "item_used", "no_score", "game_passed"};

struct Failure {
    std::string key, lang, box, reason;
};

// Characters the fonts cannot draw: Pango's count of unknown glyphs for the text in the field's
// font, with the renderer's font families and fallback. A font map of its own, let go before
// the renderer's (which then hands fontconfig back).
class GlyphCheck {
public:
    GlyphCheck() : map_((eng::useGameFonts(), pango_cairo_font_map_new())), context_(pango_font_map_create_context(map_)) {
        loadGameFonts();
    }
    ~GlyphCheck() {
        if (shipped_) FcCharSetDestroy(shipped_);
        g_object_unref(context_);
        g_object_unref(map_);
    }
    GlyphCheck(const GlyphCheck&) = delete;
    GlyphCheck& operator=(const GlyphCheck&) = delete;

    int unknown(const std::string& text, const eng::TextFormat& format) const {
        PangoLayout* layout = pango_layout_new(context_);
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, eng::fontFamilies(format.font).c_str());
        pango_font_description_set_absolute_size(desc, (format.size > 0 ? format.size : 12) * PANGO_SCALE);
        pango_font_description_set_weight(desc, format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        int n = pango_layout_get_unknown_glyphs_count(layout);
        g_object_unref(layout);
        return n;
    }

    // The characters of a text that the game's own fonts lack (line breaks and tabs aside), each
    // once, in the order they first come; every character when there are no game fonts.
    std::string notShipped(const std::string& text) const {
        std::string out;
        std::set<gunichar> seen;
        for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
            gunichar c = g_utf8_get_char(p);
            if (c == '\n' || c == '\t' || c == '\r' || game::linebreaks::isBreakControl(c)) continue;
            if (shipped_ && FcCharSetHasChar(shipped_, c)) continue;
            if (!seen.insert(c).second) continue;
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
            if (!out.empty()) out += ", ";
            out += "\"" + std::string(p, size_t(g_utf8_next_char(p) - p)) + "\" (" + buf + ")";
        }
        return out;
    }
    bool hasGameFonts() const { return shipped_ != nullptr; }

private:
    // Every character of the font files in the content's fonts folder.
    void loadGameFonts() {
        const std::string dir = eng::gameFontFolder();
        std::error_code ec;
        if (dir.empty() || !fs::is_directory(dir, ec)) return;
        for (auto& e : fs::directory_iterator(dir, ec)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".ttf" && ext != ".otf") continue;
            int count = 0;
            FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(e.path().c_str()), 0, nullptr, &count);
            FcCharSet* cs = nullptr;
            if (pat && FcPatternGetCharSet(pat, FC_CHARSET, 0, &cs) == FcResultMatch) {
                if (!shipped_) shipped_ = FcCharSetCreate();
                FcCharSetMerge(shipped_, cs, nullptr);
            }
            if (pat) FcPatternDestroy(pat);
        }
    }

    PangoFontMap* map_;
    PangoContext* context_;
    FcCharSet* shipped_ = nullptr;
};

// The text without the characters that only steer line breaks.
std::string visible(const std::string& s) {
    std::string out;
    for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p))
        if (!game::linebreaks::isBreakControl(g_utf8_get_char(p))) out.append(p, size_t(g_utf8_next_char(p) - p));
    return out;
}

// A line that holds one word alone: English without a space (or a no-break space) in it;
// Chinese of one or two characters (punctuation aside).
bool loneWord(const std::string& line, const std::string& lang) {
    if (line.empty()) return false;
    if (lang != "cn") return line.find(' ') == std::string::npos && line.find("\u00A0") == std::string::npos;
    int ideographs = 0;
    for (const char* p = line.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_isalnum(c)) ++ideographs;
    }
    return ideographs > 0 && ideographs <= 2;
}

// A JSON string of UTF-8 text.
std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += char(c);
        else if (c == '\n') out += "\\n";
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else out += char(c);
    }
    return out + "\"";
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The pieces a wrapped layout may not cut: the text between two places where a line may break
// (spaces for English, between most characters for Chinese), without the trailing spaces.
std::vector<std::string> unbreakable(const std::string& text) {
    std::vector<std::string> out;
    const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
    std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_from_string("en"), attrs.data(),
                        int(attrs.size()));
    auto push = [&](std::string piece) {
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\n' || piece.back() == '\t')) piece.pop_back();
        if (!piece.empty()) out.push_back(std::move(piece));
    };
    std::string piece;
    const char* p = text.data();
    for (glong i = 0; i < chars; ++i) {
        const char* next = g_utf8_next_char(p);
        if (i > 0 && attrs[size_t(i)].is_line_break) {
            push(piece);
            piece.clear();
        }
        piece.append(p, size_t(next - p));
        p = next;
    }
    push(piece);
    return out;
}

class Checker {
public:
    Checker(const eng::ClipLibrary& clips, const GlyphCheck& glyphs) : clips_(clips), glyphs_(glyphs) {}

    int placements = 0;
    std::set<std::string> texts;  // "key [lang]" of every text checked
    std::vector<Failure> failures;
    std::vector<std::string> written;  // the placements as JSON lines (see --placements)

    // The field that shows a text: a fresh copy of the clip, the field found by its path.
    struct Box {
        eng::DisplayObjectPtr clip;
        eng::TextField* field = nullptr;
        std::string name;
    };
    Box box(const std::string& clip, const std::string& path) {
        Box b;
        b.name = clip + ":" + path;
        if (!clips_.has(clip)) return b;
        auto made = clips_.createClip(clip);
        b.field = made ? made->findAs<eng::TextField>(path) : nullptr;
        b.clip = made;
        return b;
    }

    enum class Fit { OneLine, Wrapped, Fixed };

    // Puts the text into the field as the game does and notes what does not fit.
    void place(const std::string& key, const std::string& lang, const std::string& text, const std::string& clip,
               const std::string& path, Fit fit, bool rich) {
        note(key, lang);
        ++placements;
        // The subtitle line keeps a wrapped line's last words together, as the game puts it in.
        const std::string shown = clip == "AssetSubtitle" ? game::linebreaks::keepEndsTogether(text, lang) : text;
        game::PlacedText placed = game::placeText(clip, path, shown, rich);
        Box b{placed.owner, placed.field, clip + ":" + path};
        if (!b.field) return fail(key, lang, b.name, "no such text field in the content");
        eng::TextField& tf = *b.field;
        write(key, lang,
              "\"clip\":" + json(clip) + ",\"path\":" + json(path) + ",\"text\":" + json(shown) +
                  ",\"rich\":" + (rich ? "true" : "false") + ",\"fit\":\"" +
                  (fit == Fit::OneLine ? "one-line" : fit == Fit::Wrapped ? "wrapped" : "fixed") + "\"",
              tf.richText().plainText());
        tightest(b.name, key, lang, fit == Fit::Fixed || fit == Fit::OneLine ? tf.textHeight() / tf.boxHeight() : 0,
                 fit == Fit::OneLine && clip != "AssetTextLink" ? tf.textWidth() / tf.boxWidth() : 0);
        glyphs(key, lang, b.name, tf.richText().plainText(), tf.defaultTextFormat());
        const double w = tf.boxWidth(), h = tf.boxHeight();
        if (fit != Fit::OneLine) lineBreaks(key, lang, b.name, tf);
        switch (fit) {
            case Fit::OneLine:
                if (tf.numLines() > 1) fail(key, lang, b.name, std::to_string(tf.numLines()) + " lines in a one-line field");
                if (tf.textWidth() > w) fail(key, lang, b.name, number(tf.textWidth()) + " wide in a field " + number(w) + " wide");
                if (tf.textHeight() > h) fail(key, lang, b.name, number(tf.textHeight()) + " tall in a field " + number(h) + " tall");
                break;
            case Fit::Fixed:
                if (tf.textHeight() > h)
                    fail(key, lang, b.name, std::to_string(tf.numLines()) + " lines, " + number(tf.textHeight()) +
                                                " tall in a box " + number(h) + " tall");
                [[fallthrough]];
            case Fit::Wrapped:
                if (tf.textWidth() > w) fail(key, lang, b.name, number(tf.textWidth()) + " wide in a box " + number(w) + " wide");
                wordsFit(key, lang, b.name, tf);
                break;
        }
    }

    // Chinese words a line must not cut: the item names, which the questions put into their text.
    std::vector<std::string> words;

    // How a wrapped text breaks into lines: a line break inside a word (Chinese, with no spaces,
    // may break between any two characters), and a paragraph that ends on a line holding a lone
    // word (one word of English, a word of one or two characters of Chinese).
    void lineBreaks(const std::string& key, const std::string& lang, const std::string& boxName, const eng::TextField& tf) {
        eng::TextLayout layout(tf.richText(), tf.defaultTextFormat(), tf.boxWidth());
        std::vector<std::vector<std::string>> paragraphs;  // the lines of each, break controls left out
        for (auto& line : layout.lineTexts()) {
            if (line.paragraphStart || paragraphs.empty()) paragraphs.emplace_back();
            paragraphs.back().push_back(visible(line.text));
        }
        for (auto& lines : paragraphs) {
            if (lines.size() < 2) continue;
            std::string whole;
            std::vector<size_t> cuts;  // byte offsets of the wraps in the paragraph
            for (size_t i = 0; i < lines.size(); ++i) {
                if (i > 0) cuts.push_back(whole.size());
                whole += lines[i];
            }
            if (lang == "cn")
                for (const std::string& w : words)
                    for (size_t at = whole.find(w); at != std::string::npos; at = whole.find(w, at + 1))
                        for (size_t cut : cuts)
                            if (cut > at && cut < at + w.size())
                                fail(key, lang, boxName, "a line break cuts the word \"" + w.substr(0, cut - at) + "|" +
                                                             w.substr(cut - at) + "\"");
            std::string last = lines.back();
            while (!last.empty() && (last.back() == ' ' || last.back() == '\n')) last.pop_back();
            if (loneWord(last, lang))
                fail(key, lang, boxName, "\"" + last + "\" is left alone on the last line of its paragraph");
        }
    }

    // A word the wrapped field would have to cut: laid out alone, unwrapped, in the field's format.
    void wordsFit(const std::string& key, const std::string& lang, const std::string& boxName, const eng::TextField& tf) {
        for (auto& w : unbreakable(tf.richText().plainText())) {
            eng::TextMetrics m = eng::textMeasurer().measure(eng::RichText::plain(w), tf.defaultTextFormat(), 0);
            if (m.width > tf.boxWidth())
                fail(key, lang, boxName, "the word \"" + w + "\" is " + number(m.width) + " wide in a box " +
                                             number(tf.boxWidth()) + " wide");
        }
    }

    // The book's pages as the reader cuts them, each inside its field; answers the number of
    // sheets the page took.
    int book(const std::string& key, const std::string& lang, int pageNo, const std::string& text) {
        const std::string id = key + " page " + std::to_string(pageNo);
        note(id, lang);
        game::Book reader;
        reader.addTextPages(text, lang == "cn");
        write(id, lang, "\"book\":" + json(text), eng::RichText::parse(text).plainText());
        const std::string name = "TextPage:pageContentText";
        if (reader.pageCount() == 0) {
            ++placements;
            fail(id, lang, name, "no such text field in the content");
            return 0;
        }
        for (int i = 0; i < reader.pageCount(); ++i) {
            ++placements;
            auto tf = reader.page(i) ? reader.page(i)->findAs<eng::TextField>("pageContentText") : nullptr;
            if (!tf) {
                fail(id, lang, name, "no such text field in the content");
                return reader.pageCount();
            }
            const std::string where = reader.pageCount() > 1 ? " (sheet " + std::to_string(i + 1) + " of " +
                                                                   std::to_string(reader.pageCount()) + ")"
                                                             : "";
            glyphs(id, lang, name, tf->richText().plainText(), tf->defaultTextFormat());
            tightest(name, id, lang, tf->textHeight() / tf->boxHeight(), 0);
            if (tf->textHeight() > tf->boxHeight())
                fail(id, lang, name, number(tf->textHeight()) + " tall in a box " + number(tf->boxHeight()) + " tall" + where);
            if (tf->textWidth() > tf->boxWidth())
                fail(id, lang, name, number(tf->textWidth()) + " wide in a box " + number(tf->boxWidth()) + " wide" + where);
            wordsFit(id, lang, name, *tf);
            lineBreaks(id, lang, name, *tf);
        }
        return reader.pageCount();
    }

    // A text no screen shows: its glyphs only, in the subtitle line's font.
    void glyphsOnly(const std::string& key, const std::string& lang, const std::string& text) {
        note(key, lang);
        Box b = box("AssetSubtitle", "tf/tf");
        eng::TextFormat f = b.field ? b.field->defaultTextFormat() : eng::TextFormat{};
        glyphs(key, lang, "(not shown)", eng::RichText::parse(text).plainText(), f);
    }

    void fail(const std::string& key, const std::string& lang, const std::string& box, const std::string& reason) {
        failures.push_back({key, lang, box, reason});
    }

    // The fullest use of each box, by height and by width: how much room is left.
    struct Fullest {
        double height = 0, width = 0;
        std::string byHeight, byWidth;
    };
    std::map<std::string, Fullest> fullest;
    std::vector<std::string> books;  // "diary [en]: 8 page(s) on 8 sheet(s)"

private:
    void write(const std::string& key, const std::string& lang, const std::string& fields, const std::string& plain) {
        std::string words;
        for (auto& w : unbreakable(plain)) words += (words.empty() ? "" : ",") + json(w);
        written.push_back("{\"key\":" + json(key) + ",\"lang\":" + json(lang) + "," + fields + ",\"words\":[" + words +
                          "]}");
    }
    void tightest(const std::string& box, const std::string& key, const std::string& lang, double h, double w) {
        Fullest& f = fullest[box];
        if (h > f.height) f.height = h, f.byHeight = key + " [" + lang + "]";
        if (w > f.width) f.width = w, f.byWidth = key + " [" + lang + "]";
    }
    void note(const std::string& key, const std::string& lang) { texts.insert(key + " [" + lang + "]"); }
    void glyphs(const std::string& key, const std::string& lang, const std::string& box, const std::string& plain,
                const eng::TextFormat& f) {
        int n = glyphs_.unknown(plain, f);
        if (n > 0) fail(key, lang, box, std::to_string(n) + " character(s) no installed font can draw");
        if (!glyphs_.hasGameFonts()) return;
        const std::string missing = glyphs_.notShipped(plain);
        if (!missing.empty())
            fail(key, lang, box, "not in the game's fonts: " + missing + " (content/fonts/subset.py makes them again)");
    }

    const eng::ClipLibrary& clips_;
    const GlyphCheck& glyphs_;
};

std::string readFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        ok = false;
        return {};
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string textOf(pugi::xml_node entry, const char* lang) { return eng::xmlText(entry.child(lang)); }

// Every text of the catalogues, placed where the game shows it.
void checkAll(const pugi::xml_node& main, const eng::ClipLibrary& clips, Checker& c) {
    using Fit = Checker::Fit;
    pugi::xml_node items = main.child("items");
    for (const char* lang : kLanguages) {
        // Item names, and the mixtures the item manager makes: two items of one type with no
        // combined item of their own.
        std::map<std::string, std::string> names;  // key -> name, mixtures included
        std::map<std::string, std::string> quoted;  // key -> the name as a question quotes it
        std::vector<std::pair<std::string, std::string>> plain;
        for (pugi::xml_node it : items.children()) {
            if (std::string(it.name()) == "combine") continue;
            plain.emplace_back(it.name(), textOf(it, lang));
            names[it.name()] = textOf(it, lang);
            quoted[it.name()] = game::keptOnOneLine(textOf(it, lang));
        }
        const std::string mixture = textOf(items.child("combine"), lang);
        for (size_t i = 0; i < plain.size(); ++i)
            for (size_t j = i + 1; j < plain.size(); ++j) {
                std::string a = plain[i].first, b = plain[j].first;
                const std::string ta = items.child(a.c_str()).attribute("type").value();
                if (ta.empty() || ta != items.child(b.c_str()).attribute("type").value()) continue;
                if (b < a) std::swap(a, b);
                if (clips.has(a + "_" + b)) continue;
                std::string name = game::replacePlaceholder(mixture, "{a}", names[a]);
                names[a + "^" + b] = game::replacePlaceholder(name, "{b}", names[b]);
                name = game::replacePlaceholder(mixture, "{a}", quoted[a]);
                quoted[a + "^" + b] = game::replacePlaceholder(name, "{b}", quoted[b]);
            }
        if (!mixture.empty() && names.size() == plain.size()) c.glyphsOnly("combine", lang, mixture);
        c.words.clear();
        for (auto& [key, name] : plain)
            if (!name.empty()) c.words.push_back(name);
        for (auto& [key, name] : names) {
            c.place(key, lang, name, "titleText", "panel/tf", Fit::OneLine, false);
            c.place(key, lang, name, "AssetSubtitle", "tf/tf", Fit::Wrapped, true);
        }

        // Labels on text links.
        for (pugi::xml_node l : main.child("labels").children()) {
            if (kUnshownLabels.count(l.name())) c.glyphsOnly(l.name(), lang, textOf(l, lang));
            else c.place(l.name(), lang, textOf(l, lang), "AssetTextLink", "labelText", Fit::OneLine, false);
        }

        // Room lines, questions and menu prompts.
        for (pugi::xml_node d : main.child("subtitle").child("dia").children()) {
            const std::string key = d.name(), text = textOf(d, lang);
            if (kUnshownLines.count(key)) {
                c.glyphsOnly(key, lang, text);
            } else if (kMenuPrompts.count(key)) {
                c.place(key, lang, text, "titleText", "panel/tf", Fit::OneLine, false);
            } else if (kQuestions.count(key)) {
                // Filled as the item manager fills them: a mix with an item that combines and any
                // other, an abandon with what can be abandoned, a burn with any item.
                std::vector<std::pair<std::string, std::string>> filled;  // the items, the question
                auto attr = [&](const std::string& k, const char* a) {
                    const std::string entry = k.find('^') != std::string::npos ? "combine" : k;
                    return std::string(items.child(entry.c_str()).attribute(a).value()) == "true";
                };
                for (auto& [ka, na] : quoted) {
                    if (key == "confirm_mix" && attr(ka, "combine")) {
                        for (auto& [kb, nb] : quoted)
                            if (kb != ka)
                                filled.emplace_back(ka + ", " + kb,
                                                    game::linebreaks::fillQuestion(text, {{"{a}", na}, {"{b}", nb}}, lang));
                    } else if ((key == "confirm_abandon" && attr(ka, "abandon")) || key == "confirm_burn") {
                        filled.emplace_back(ka, game::linebreaks::fillQuestion(text, {{"{a}", na}}, lang));
                    }
                }
                if (filled.empty()) filled.emplace_back("", text);
                // The first filling that fails is told in full; the others only counted.
                int failing = 0;
                for (auto& [with, t] : filled) {
                    const size_t before = c.failures.size();
                    c.place(key, lang, t, "AssetConfirmPanel", "tf", Fit::Fixed, false);
                    if (c.failures.size() == before) continue;
                    if (failing++ == 0) {
                        for (size_t i = before; i < c.failures.size(); ++i) c.failures[i].reason += " (with " + with + ")";
                    } else {
                        c.failures.resize(before);
                    }
                }
                if (failing > 1)
                    c.failures.push_back({key, lang, "AssetConfirmPanel:tf",
                                          "and " + std::to_string(failing - 1) + " more of its " +
                                              std::to_string(filled.size()) + " fillings"});
            } else {
                c.place(key, lang, text, "AssetSubtitle", "tf/tf", Fit::Wrapped, true);
            }
        }

        // Cutscene lines one at a time, and the walkthrough.
        for (pugi::xml_node m : main.child("subtitle").child("movie").children()) {
            const std::string key = m.name(), text = textOf(m, lang);
            if (key == "feature") {
                c.place(key, lang, text, "AssetFeatureMovie", "contenttext", Fit::Fixed, true);
                continue;
            }
            std::istringstream lines(text);
            std::string line;
            int n = 0;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                ++n;
                if (!line.empty())
                    c.place(key + " line " + std::to_string(n), lang, line, "AssetSubtitle", "tf/tf", Fit::Wrapped, true);
            }
        }

        // The credits roll, all of it in its language's field.
        c.place("credits", lang, game::credits::rollMarkup(lang), "AssetCreditMovie.roll", std::string(lang) + "Text",
                Fit::Fixed, true);

        // Books, page by page.
        for (pugi::xml_node b : main.child("books").children()) {
            int n = 0, sheets = 0;
            for (pugi::xml_node page : b.child(lang).children("text")) {
                ++n;
                const std::string text = eng::xmlText(page);
                sheets += text.empty() ? 1 : c.book(b.name(), lang, n, text);
            }
            c.books.push_back(std::string(b.name()) + " [" + lang + "]: " + std::to_string(n) + " page(s) on " +
                              std::to_string(sheets) + " sheet(s)");
        }
    }
}

}  // namespace

int run(int argc, char** argv) {
    std::string folder, placementsFile;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quiet") quiet = true;
        else if (a == "--placements" && i + 1 < argc) placementsFile = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::printf("usage: text-fit [content-folder] [--quiet] [--placements FILE]\n");
            return 0;
        } else if (!a.empty() && a[0] != '-' && folder.empty()) folder = a;
        else {
            std::fprintf(stderr, "text-fit: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // The clip library of the game (and the book, which makes its pages from it) reads the
    // content folder through the files service, as the game does.
    if (folder.empty()) folder = eng::desktopContentRoot(DH_CONTENT_DIR);
    {
        eng::Services services = eng::services();
        services.files = std::make_shared<eng::FolderFiles>(folder);
        eng::installServices(services);
    }
    const fs::path root = folder;
    if (!fs::is_directory(root / "clips") || !fs::is_directory(root / "text")) {
        std::fprintf(stderr, "text-fit: no content folder with clips/ and text/ at %s\n", root.string().c_str());
        return 2;
    }

    // The catalogues joined as the game joins them.
    std::string all = "<?xml version='1.0' encoding='utf-8'?><main>";
    for (const char* name : {"subtitle", "items", "labels", "books"}) {
        bool ok = true;
        all += readFile(root / "text" / (std::string(name) + ".xml"), ok);
        if (!ok) {
            std::fprintf(stderr, "text-fit: cannot read text/%s.xml\n", name);
            return 2;
        }
    }
    all += "</main>";
    pugi::xml_document doc;
    std::string error;
    if (!eng::parseXml(doc, all, &error, "text catalogues")) {
        std::fprintf(stderr, "text-fit: the catalogues do not parse: %s\n", error.c_str());
        return 2;
    }

    eng::setTraceSink([](std::string_view) {});  // missing art of the clips does not matter here
    eng::setTextMeasurer(std::make_shared<eng::PangoTextMeasurer>());
    GlyphCheck glyphs;
    if (!glyphs.hasGameFonts()) {
        std::fprintf(stderr, "text-fit: no fonts in %s/fonts: the game ships its own (content/fonts)\n", root.string().c_str());
        return 2;
    }
    Checker checker(eng::ClipLibrary::shared(), glyphs);
    checkAll(doc.child("main"), eng::ClipLibrary::shared(), checker);
    eng::setTraceSink(nullptr);
    if (!placementsFile.empty()) {
        std::ofstream out(placementsFile, std::ios::binary);
        for (auto& line : checker.written) out << line << '\n';
        if (!out.flush()) {
            std::fprintf(stderr, "text-fit: cannot write %s\n", placementsFile.c_str());
            return 2;
        }
    }

    if (!quiet)
        for (auto& f : checker.failures)
            std::printf("text-fit: %s [%s] %s: %s\n", f.key.c_str(), f.lang.c_str(), f.box.c_str(), f.reason.c_str());
    if (!quiet)
        for (auto& b : checker.books) std::printf("text-fit: %s\n", b.c_str());
    if (!quiet)
        for (auto& [box, f] : checker.fullest) {
            std::string line = "text-fit: fullest " + box + ":";
            if (f.height > 0) line += " " + std::to_string(int(f.height * 100 + 0.5)) + "% of its height (" + f.byHeight + ")";
            if (f.width > 0) line += " " + std::to_string(int(f.width * 100 + 0.5)) + "% of its width (" + f.byWidth + ")";
            if (f.height > 0 || f.width > 0) std::printf("%s\n", line.c_str());
        }
    std::printf("text-fit: %zu texts checked in %d placements, %zu failure(s)\n", checker.texts.size(),
                checker.placements, checker.failures.size());
    return checker.failures.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    game::installRoomLayout();  // before any room clip is built
    int rc = run(argc, argv);
    // Everything is written; tearing the font caches down at exit only races fontconfig's own
    // clean-up, as in the game and the preview.
    std::fflush(nullptr);
    std::_Exit(rc);
}
