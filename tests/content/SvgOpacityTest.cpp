// Opacity moved into the paint where that draws the same picture, and kept where it does not.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/backends/cairo/ArtCache.h"
#include "engine/content/SvgDocument.h"

using namespace eng;

namespace {

// The size equals the viewBox, so one user unit is one pixel at scale 1. The 200 by 100 here has
// to agree with the size that pixels() gives its art and its buffer.
std::string svg(const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>" + body + "</svg>";
}

// An attribute of the element of that id in the text, "-" when it has none.
std::string attributeOf(const std::string& text, const char* id, const char* name) {
    // The load result is not checked here: text without the element comes back as "no element t",
    // which matches no expected value and so fails the case with a readable message.
    pugi::xml_document d;
    d.load_string(text.c_str());
    // The search takes the first node with that id in document order. A node without an id gives
    // an empty string and so never matches the ids asked for.
    pugi::xml_node n = d.find_node([&](pugi::xml_node x) { return std::string(x.attribute("id").value()) == id; });
    if (!n) return "no element " + std::string(id);
    pugi::xml_attribute a = n.attribute(name);
    // An attribute that is present but empty gives "", which stays distinct from the "-" of a
    // missing one.
    return a ? a.value() : "-";
}

// One case can look at several elements, as the group of one does with g, h and t, and "-" lets it
// require that an attribute is gone.
struct Case {
    const char* what;
    const char* body;
    // id, attribute, its value afterwards ("-": none)
    std::vector<std::tuple<const char*, const char*, const char*>> after;
};

TEST(SvgOpacity, MovesIntoThePaintWhereThePictureIsTheSame) {
    // Opacity multiplies into what the paint already has: 50% by 0.5 gives 0.25, and two nested
    // groups of 0.5 give their single shape 0.25. From "both a fill and a stroke" on, the opacity
    // must stay. A stroke covers the inner edge of its fill, so fading the two separately would
    // let the fill show through the stroke, while opacity on the element fades the finished shape
    // as one. Two overlapping shapes in a group differ in the same way.
    const Case cases[] = {
        {"a fill", "<rect id='t' width='9' height='9' fill='red' opacity='0.5'/>",
         {{"t", "opacity", "-"}, {"t", "fill-opacity", "0.5"}}},
        {"a fill with its own opacity, as a share",
         "<rect id='t' width='9' height='9' fill='red' fill-opacity='50%' opacity='0.5'/>",
         {{"t", "opacity", "-"}, {"t", "fill-opacity", "0.25"}}},
        {"a fill opacity inherited", "<g fill-opacity='0.5'><circle id='t' r='4' fill='red' opacity='0.5'/></g>",
         {{"t", "opacity", "-"}, {"t", "fill-opacity", "0.25"}}},
        {"a stroke", "<path id='t' d='M0 0 L9 9' fill='none' stroke='#000' opacity='0.4'/>",
         {{"t", "opacity", "-"}, {"t", "stroke-opacity", "0.4"}}},
        {"a line's stroke (a line has no fill)", "<line id='t' x2='9' stroke='#000' opacity='0.4'/>",
         {{"t", "opacity", "-"}, {"t", "stroke-opacity", "0.4"}}},
        {"a stroke of no width", "<rect id='t' width='9' height='9' fill='red' stroke='#000' stroke-width='0' opacity='0.5'/>",
         {{"t", "opacity", "-"}, {"t", "fill-opacity", "0.5"}}},
        {"through the style", "<rect id='t' width='9' height='9' style='fill:red; fill-opacity:0.5; opacity:0.5'/>",
         {{"t", "opacity", "-"}, {"t", "style", "fill:red;fill-opacity:0.25"}}},
        {"text", "<text id='t' x='5' y='50' fill='#fff' opacity='0.5'>z</text>",
         {{"t", "opacity", "-"}, {"t", "fill-opacity", "0.5"}}},
        {"a group of one", "<g id='g' opacity='0.5'><g id='h' opacity='0.5'><rect id='t' width='9' height='9' fill='red'/></g></g>",
         {{"g", "opacity", "-"}, {"h", "opacity", "-"}, {"t", "opacity", "-"}, {"t", "fill-opacity", "0.25"}}},

        {"both a fill and a stroke", "<rect id='t' width='9' height='9' fill='red' stroke='blue' opacity='0.5'/>",
         {{"t", "opacity", "0.5"}, {"t", "fill-opacity", "-"}}},
        {"a stroke inherited beside the fill", "<g stroke='blue'><rect id='t' width='9' height='9' fill='red' opacity='0.5'/></g>",
         {{"t", "opacity", "0.5"}}},
        {"a filter", "<rect id='t' width='9' height='9' fill='red' filter='url(#f)' opacity='0.5'/>", {{"t", "opacity", "0.5"}}},
        {"a clip", "<rect id='t' width='9' height='9' fill='red' clip-path='url(#c)' opacity='0.5'/>", {{"t", "opacity", "0.5"}}},
        {"a mask", "<rect id='t' width='9' height='9' fill='red' style='mask:url(#m)' opacity='0.5'/>", {{"t", "opacity", "0.5"}}},
        {"markers inherited", "<g marker-end='url(#m)'><path id='t' d='M0 0 L9 9' fill='none' stroke='#000' opacity='0.5'/></g>",
         {{"t", "opacity", "0.5"}}},
        {"a group of two", "<g id='g' opacity='0.5'><rect width='9' height='9' fill='red'/><rect x='5' width='9' height='9' fill='blue'/></g>",
         {{"g", "opacity", "0.5"}}},
        {"a group of one that paints both",
         "<g id='g' opacity='0.5'><rect id='t' width='9' height='9' fill='red' stroke='blue'/></g>", {{"g", "opacity", "0.5"}}},
        {"text with parts", "<text id='t' x='5' y='50' opacity='0.5'>a<tspan fill='red'>b</tspan></text>", {{"t", "opacity", "0.5"}}},
        {"a definition", "<defs><rect id='t' width='9' height='9' fill='red' opacity='0.5'/></defs>", {{"t", "opacity", "0.5"}}},
        {"what a use draws", "<rect id='t' width='9' height='9' fill='red' opacity='0.5'/><use href='#t' x='20'/>",
         {{"t", "opacity", "0.5"}}},
        {"a style sheet", "<style>rect { stroke: blue }</style><rect id='t' width='9' height='9' fill='red' opacity='0.5'/>",
         {{"t", "opacity", "0.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsing is the step that moves the opacities; text() is the document after it. Values
        // are compared as exact strings, so the spacing of a rewritten style and the way a number
        // is printed count too.
        auto doc = SvgDocument::parse(svg(c.body));
        ASSERT_TRUE(doc);
        for (auto& [id, name, value] : c.after) EXPECT_EQ(attributeOf(doc->text(), id, name), value) << id << " " << name;
    }
}

// Every pixel of the document as written and as its opacities were moved.
std::vector<uint32_t> pixels(const std::string& text, const char* key) {
    auto a = std::make_shared<ArtSource>();
    a->key = key;
    a->svg = text;
    a->width = 200, a->height = 100;
    // The cache is local to the call, so the pixels are copied into a vector of their own before
    // it goes away.
    ArtCache cache;
    // Two pixels to a unit turn the 200 by 100 picture into 400 by 200, the size of the buffer
    // below.
    double sx = 2, sy = 2;
    const ArtCache::Raster* r = cache.raster(*a, sx, sy);
    std::vector<uint32_t> out(400 * 200, 0);
    // With no raster the result is all zeros. Two such results would compare as equal, which is
    // why the test also looks at one pixel that must be painted.
    if (!r) return out;
    const int w = cairo_image_surface_get_width(r->surface), h = cairo_image_surface_get_height(r->surface);
    // The raster may cover only part of the picture, so its offset is added: with r->x 10 and r->y
    // 5, its first pixel lands at 5 * 400 + 10 = 2010. It has to lie within 400 by 200, as the
    // index is not clamped. The stride counts bytes, so the row is found on the byte pointer
    // before the cast to 32-bit pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y + r->y) * 400 + x + r->x] = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(r->surface) + size_t(y) * cairo_image_surface_get_stride(r->surface))[x];
    return out;
}

TEST(SvgOpacity, TheMovedOpacitiesDrawTheSamePicture) {
    // Shapes over a backdrop and over each other: fills plain and by gradient, strokes, text,
    // a group of one, an inherited fill opacity, and a shape that keeps its opacity.
    const std::string written = svg(R"svg(
        <defs><linearGradient id="lg"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f" stop-opacity="0.4"/></linearGradient></defs>
        <rect width="200" height="100" fill="#336"/>
        <circle cx="40" cy="50" r="30" fill="#ee8" opacity="0.45"/>
        <rect x="30" y="20" width="80" height="40" fill="url(#lg)" fill-opacity="0.8" opacity="0.6" transform="rotate(8 70 40)"/>
        <path d="M10 90 C60 10 120 110 190 20" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" opacity="0.35"/>
        <text x="120" y="80" font-family="DejaVu Sans, sans-serif" font-size="24" fill="#e9e4d4" opacity="0.7">zq</text>
        <g opacity="0.5"><ellipse cx="150" cy="40" rx="30" ry="14" fill="#8c4a44"/></g>
        <g fill-opacity="0.5"><polygon points="100,5 130,5 115,30" fill="#6fae74" opacity="0.8"/></g>
        <rect x="150" y="60" width="30" height="30" fill="#c9a96a" stroke="#1c1e20" stroke-width="3" opacity="0.5"/>)svg");
    auto doc = SvgDocument::parse(written);
    ASSERT_TRUE(doc);
    const std::string& moved = doc->text();
    // The leading space keeps fill-opacity and stop-opacity out of the count, since a hyphen
    // stands before the word there. Of the seven opacities written, six have to move.
    size_t left = 0;
    for (size_t at = moved.find(" opacity="); at != std::string::npos; at = moved.find(" opacity=", at + 1)) ++left;
    EXPECT_EQ(left, 1u) << "only the shape painting both a fill and a stroke keeps its opacity:\n" << moved;

    // The written text goes to the cache without passing through SvgDocument::parse here, so it
    // serves as the reference for the moved one.
    auto before = pixels(written, "written"), after = pixels(moved, "moved");
    int worst = 0;
    // The shifts 0, 8, 16 and 24 pick the four channels of a pixel, alpha included, and the
    // largest difference found anywhere is kept. A channel of 128 against 126 gives 2 and passes;
    // 4 would fail.
    for (size_t i = 0; i < before.size(); ++i)
        for (int c = 0; c < 32; c += 8) worst = std::max(worst, std::abs(int((before[i] >> c) & 0xFF) - int((after[i] >> c) & 0xFF)));
    EXPECT_LE(worst, 3) << "no more than rounding apart";
    // Pixel column 80, row 100 is the point 40,50 in user units, the centre of the circle over the
    // opaque backdrop. Checking the first picture is enough: if only the second were blank, the
    // comparison above would already fail.
    EXPECT_NE(before[size_t(100) * 400 + 80], 0u);  // and something was drawn
}

}  // namespace
