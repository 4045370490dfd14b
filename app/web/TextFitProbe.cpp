// The text-fit check's placements (tools/text-fit --placements) laid out by the page: each text
// put into a fresh copy of the field that shows it, as the game puts it, and measured by the
// browser's canvas text in the game's fonts, with the web renderer's line breaking. The tests
// judge the figures as text-fit judges Pango's (tests/web/browser_test.py).
#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/display/TextField.h"
#include "engine/text/TextMeasurer.h"
#include "game/content/TextPlacement.h"
#include "game/navigation/Book.h"

namespace {

void figures(const eng::TextField& tf, double* out) {
    out[0] = tf.numLines(), out[1] = tf.textWidth(), out[2] = tf.textHeight();
    out[3] = tf.boxWidth(), out[4] = tf.boxHeight();
}

}  // namespace

extern "C" {

// Out: lines, text width, text height, box width, box height. 0 when the content has no such field.
EMSCRIPTEN_KEEPALIVE int dh_fit_place(const char* clip, const char* path, const char* text, int rich, double* out) {
    game::PlacedText p = game::placeText(clip, path, text, rich != 0);
    if (!p.field) return 0;
    figures(*p.field, out);
    return 1;
}

// The width of a piece of text laid out alone, unwrapped, in the field's format; -1 without the field.
EMSCRIPTEN_KEEPALIVE double dh_fit_word(const char* clip, const char* path, const char* word) {
    game::PlacedText p = game::placeText(clip, path, "", false);
    if (!p.field) return -1;
    return eng::textMeasurer().measure(eng::RichText::plain(word), p.field->defaultTextFormat(), 0).width;
}

// A book's page as the page's reader cuts it into sheets: five figures a sheet (as dh_fit_place)
// into out, for up to `room` sheets. Answers the number of sheets; -1 when a sheet has no field.
EMSCRIPTEN_KEEPALIVE int dh_fit_book(const char* text, int chinese, double* out, int room) {
    game::Book reader;
    reader.addTextPages(text, chinese != 0);
    for (int i = 0; i < reader.pageCount() && i < room; ++i) {
        auto tf = reader.page(i) ? reader.page(i)->findAs<eng::TextField>("pageContentText") : nullptr;
        if (!tf) return -1;
        figures(*tf, out + 5 * i);
    }
    return reader.pageCount();
}
}
