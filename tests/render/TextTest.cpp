// Text drawn with Pango: the measured textWidth and textHeight are the size of what is drawn,
// in English and Chinese, rich or wrapped; alignment in the box; texts that look like markup.
#include "RenderFixture.h"

#include <glib.h>

#include <atomic>
#include <mutex>

#include <cairo.h>

#include "engine/backends/cairo/CairoRenderer.h"
#include "engine/backends/cairo/PangoText.h"
#include "engine/display/TextField.h"

using namespace eng;

namespace {

// The count runs for the whole process and is never set back, so a test has to compare it with the
// value it read beforehand. It is atomic because GLib may log from any thread.
std::atomic<int> g_glibWarnings{0};

// The level is a set of bits, so it is masked rather than compared. The message still goes on to
// GLib's default writer, which keeps it visible in the test output.
GLogWriterOutput countingWriter(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) ++g_glibWarnings;
    return g_log_writer_default(level, fields, n, nullptr);
}

// Where a field's text is drawn, in the field's units, measured on a transparent picture.
struct Drawn {
    double left, top, right, bottom;  // of pixels with ink; right and bottom exclusive
    int redPixels = 0;
};

// The tests mostly go through draw(), which renders one field on a surface of its own without the
// stage; only the bitmap cache test uses the fixture's stage and renderer.
class TextRenderTest : public rt::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        static std::once_flag once;
        // GLib allows the log writer to be set only once per process, while SetUp runs for each
        // test.
        std::call_once(once, [] { g_log_set_writer_func(countingWriter, nullptr, nullptr); });
        installPangoMeasurer();
    }
    void TearDown() override {
        // The measurer is global, so it is taken out again before the base fixture is torn down.
        setTextMeasurer(nullptr);
        RenderTest::TearDown();
    }

    static std::shared_ptr<TextField> field(double size = 20) {
        auto tf = std::make_shared<TextField>();
        TextFormat f;
        f.size = size;
        tf->setDefaultTextFormat(f);
        return tf;
    }

    // Draws the field alone at (margin, margin) and answers where its ink is.
    Drawn draw(TextField& tf) {
        // The margin leaves 40 pixels of free picture left of and above the field, so ink that
        // strays outside the box is still seen and comes out as a negative coordinate.
        constexpr double margin = 20;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 800);
        cairo_t* cr = cairo_create(s);
        tf.setPosition(margin, margin);
        CairoRenderer r;
        r.drawTree(cr, tf, {kScale, 0, 0, kScale, 0, 0});
        cairo_destroy(cr);
        rt::InkBox b = rt::inkBox(s);
        Drawn d{};
        if (!b.empty()) {
            // Pixels go back to field units by undoing the scale and then the margin: ink from
            // pixel 40 to pixel 239 gives left 40 / 2 - 20 = 0 and right 240 / 2 - 20 = 100.
            d = {b.left / kScale - margin, b.top / kScale - margin, (b.right + 1) / kScale - margin,
                 (b.bottom + 1) / kScale - margin};
            for (int y = b.top; y <= b.bottom; ++y)
                for (int x = b.left; x <= b.right; ++x) {
                    uint32_t p = rt::pixelOf(s, x, y);
                    // Only nearly opaque pixels count, so the soft edges of glyphs are left out.
                    // Black text fails on its red channel, white text on its green one.
                    if ((p >> 24) > 200 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40) ++d.redPixels;
                }
        }
        cairo_surface_destroy(s);
        return d;
    }
};

}  // namespace

TEST_F(TextRenderTest, MeasuredSizeIsTheDrawnSize) {
    struct Case {
        const char* name;
        const char* markup;
        double wrapWidth;  // 0: one line, the box sized to the text
        int lines;
        bool red;
        double largest = 20;  // font size
    };
    // The rich case gives 26 as its largest size because its font tag exceeds the field's default
    // of 20, and the height limit below follows the tallest text.
    const Case cases[] = {
        {"english", "This door is locked", 0, 1, false},
        {"chinese", "这扇门是锁着的", 0, 1, false},
        {"rich", "The <b>bold</b> and <font color=\"#FF0000\" size=\"26\">red</font>", 0, 1, true, 26},
        {"wrapped", "The small key fits the red door", 200, 2, false},
        {"chinese wrapped", "这扇门是锁着的，钥匙在哪里", 150, 2, false},
        {"line break", "Two<br>lines", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tf = field();
        if (c.wrapWidth > 0) {
            tf->setWidth(c.wrapWidth);
            tf->setWordWrap(true);
            tf->setMultiline(true);
        } else {
            tf->setAutoSize(AutoSize::Left);
        }
        tf->setHtmlText(c.markup);
        Drawn d = draw(*tf);
        double w = tf->textWidth(), h = tf->textHeight();
        EXPECT_EQ(tf->numLines(), c.lines);
        EXPECT_GT(w, 20);
        EXPECT_LT(h, c.lines * c.largest * 1.5);  // about a line of the font size per line
        // The text starts at the box's left edge; the ink stops short of the advance of the
        // last glyph by its side bearing.
        EXPECT_NEAR(d.left, 0, 1.5);
        EXPECT_NEAR(d.right, w, 2.5);
        EXPECT_GE(d.top, -0.5);
        EXPECT_LE(d.bottom, h + 0.5);
        // The ink reaches down into the last line: the height covers every line drawn.
        EXPECT_GT(d.bottom, h * (c.lines - 0.6) / c.lines);
        if (c.wrapWidth > 0) {
            EXPECT_LE(w, c.wrapWidth + 0.5);
        }
        // This checks both ways: the coloured word must show more than 20 red pixels, and the
        // other texts must not.
        EXPECT_EQ(d.redPixels > 20, c.red);
    }
}

TEST_F(TextRenderTest, LinesAreAlignedInTheBoxByTheirParagraph) {
    struct Case {
        const char* markup;
        TextAlign formatAlign;
        bool centred;  // else right-aligned
    };
    // In the two cases with a paragraph tag the format says Left, so the expected alignment can
    // come only from the markup.
    const Case cases[] = {
        {"Centred words", TextAlign::Center, true},
        {"<p align=\"right\">Right words</p>", TextAlign::Left, false},
        {"<p align=\"center\">Centred</p>", TextAlign::Left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        auto tf = field();
        TextFormat f = tf->defaultTextFormat();
        f.align = c.formatAlign;
        tf->setDefaultTextFormat(f);
        tf->setWidth(300);
        tf->setHeight(40);
        tf->setHtmlText(c.markup);
        Drawn d = draw(*tf);
        if (c.centred) {
            EXPECT_NEAR((d.left + d.right) / 2, 150, 2);
        } else {
            EXPECT_NEAR(d.right, 300, 2);
        }
        // The measured width is that of the text, not of the 300 unit box it is aligned in.
        EXPECT_NEAR(d.right - d.left, tf->textWidth(), 3);
    }
}

TEST_F(TextRenderTest, MarkupCharactersAndBadBytesDrawWithoutWarnings) {
    struct Case {
        const char* text;
        bool html;
    };
    // The last text holds bytes that are not valid UTF-8 and a control character. The space after
    // each escape also ends it: a hex escape would otherwise swallow the "b" of "bytes" or the "e"
    // of "end".
    const Case cases[] = {
        {"a < b & \"c\" 'd' <b>", false},
        {"x &lt; y &amp; z <i>it</i> \"q\" & <", true},
        {"bad \xff\xfe bytes\x01 end", false},
    };
    int before = g_glibWarnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tf = field();
        tf->setAutoSize(AutoSize::Left);
        if (c.html) tf->setHtmlText(c.text);
        else tf->setText(c.text);
        Drawn d = draw(*tf);
        EXPECT_GT(d.right - d.left, 40);
        EXPECT_NEAR(d.right, tf->textWidth(), 2);
    }
    EXPECT_EQ(g_glibWarnings, before);

    // Plain text shows markup characters as they are.
    auto plain = field(), bare = field();
    plain->setText("a <b> c");
    bare->setText("a  c");
    // If the tag were taken as markup, both texts would be "a  c" and equally wide; the 15 units
    // are room for the three characters shown.
    EXPECT_GT(plain->textWidth(), bare->textWidth() + 15);
}

TEST_F(TextRenderTest, FieldCachedAsBitmapIsRedrawnOnlyWhenItsTextChanges) {
    auto tf = field();
    tf->setAutoSize(AutoSize::Left);
    tf->setText("This door is locked");
    TextFormat f = tf->defaultTextFormat();
    f.color = 0xFFFFFF;
    tf->setDefaultTextFormat(f);
    tf->setPosition(100, 100);
    stage->addChild(tf);
    frame();
    auto whiteBox = [&] {
        // The box starts inside out, as in inkBox, so with no bright pixel right stays below left
        // and empty() holds.
        rt::InkBox b{1200, 800, -1, -1};
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1200; ++x)
                if (((renderer.pixel(x, y) >> 8) & 0xFF) > 128) {
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                }
        return b;
    };
    rt::InkBox plainBox = whiteBox();
    ASSERT_FALSE(plainBox.empty());

    tf->setCacheAsBitmap(true);
    frame();
    rt::InkBox cachedBox = whiteBox();
    EXPECT_NEAR(cachedBox.left, plainBox.left, 1);
    EXPECT_NEAR(cachedBox.right, plainBox.right, 1);
    EXPECT_NEAR(cachedBox.top, plainBox.top, 1);
    EXPECT_NEAR(cachedBox.bottom, plainBox.bottom, 1);
    // Each step changes the picture and so makes the stage draw, but moving from y 100 to 130 must
    // reuse the one bitmap.
    for (int i = 0; i < 3; ++i) {
        tf->setY(tf->y() + 10);
        frame();
    }
    EXPECT_EQ(renderer.cairo().textBitmaps(), 1u);
    tf->setText("This door is open");
    frame();
    EXPECT_EQ(renderer.cairo().textBitmaps(), 2u);
}
