// Drawing the display tree: where things land, how opacity mixes, what masks and visibility
// hide, SVG art and its raster cache, and buttons.
#include "RenderFixture.h"

#include "engine/display/Art.h"
#include "engine/display/SimpleButton.h"

#include <algorithm>
#include <limits>

using namespace eng;
using rt::RenderTest;

namespace {

std::shared_ptr<Shape> rect(double x, double y, double w, double h, uint32_t color, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().fillRect(x, y, w, h, color, alpha);
    return s;
}

std::shared_ptr<const ArtSource> redArt(std::string key = "test/red.svg") {
    auto a = std::make_shared<ArtSource>();
    a->key = std::move(key);
    a->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="40" viewBox="0 0 50 40">
                <rect width="50" height="40" fill="#ff0000"/></svg>)";
    a->width = 50, a->height = 40;
    a->origin = {25, 20};
    return a;
}

}  // namespace

TEST_F(RenderTest, ShapeFillsLandOnTheirGeometryScaledToTheOutput) {
    stage->addChild(rect(100, 50, 40, 30, 0xFF0000));
    auto round = std::make_shared<Shape>();
    round->graphics().fillCircle(300, 200, 20, 0x00FF00);
    stage->addChild(round);
    frame();
    EXPECT_RGB_NEAR(at(100, 50), 255, 0, 0, 0);       // first pixel inside
    EXPECT_RGB_NEAR(at(139.5, 79.5), 255, 0, 0, 0);   // last pixel inside
    EXPECT_RGB_NEAR(at(99.5, 60), 0, 0, 0, 0);        // just left of it
    EXPECT_RGB_NEAR(at(120, 80), 0, 0, 0, 0);         // just below it
    EXPECT_RGB_NEAR(at(300, 200), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(300, 182), 0, 255, 0, 0);      // inside the circle's top
    EXPECT_RGB_NEAR(at(284, 184), 0, 0, 0, 0);        // inside its box, outside the circle
    EXPECT_EQ(renderer.width(), 1200);
}

TEST_F(RenderTest, OpacityMixesWithWhatIsBelowAndGroupsOverlappingChildren) {
    stage->addChild(rect(0, 0, 600, 400, 0xFFFFFF));
    stage->addChild(rect(10, 10, 50, 50, 0xFF0000, 0.5));  // alpha of the fill
    auto half = rect(100, 10, 50, 50, 0xFF0000);
    half->setAlpha(0.5);  // alpha of the object
    stage->addChild(half);
    // A half-transparent container of two overlapping opaque squares: the overlap shows no
    // darker than the rest, as the container is blended as one picture.
    auto box = std::make_shared<Sprite>();
    box->setAlpha(0.5);
    box->addChild(rect(200, 10, 50, 50, 0x0000FF));
    box->addChild(rect(225, 10, 50, 50, 0x0000FF));
    // Opacity multiplies down the tree.
    auto outer = std::make_shared<Sprite>();
    outer->setAlpha(0.5);
    auto inner = rect(300, 10, 50, 50, 0x000000);
    inner->setAlpha(0.5);
    outer->addChild(inner);
    stage->addChild(box);
    stage->addChild(outer);
    frame();
    EXPECT_RGB_NEAR(at(30, 30), 255, 128, 128, 2);
    EXPECT_RGB_NEAR(at(120, 30), 255, 128, 128, 2);
    EXPECT_RGB_NEAR(at(210, 30), 128, 128, 255, 2);
    EXPECT_RGB_NEAR(at(235, 30), 128, 128, 255, 2);  // the overlap
    EXPECT_RGB_NEAR(at(320, 30), 191, 191, 191, 2);  // a quarter of black over white
}

TEST_F(RenderTest, MasksClipAndHiddenObjectsAndMasksAreNotDrawn) {
    auto masked = rect(0, 0, 600, 400, 0x0000FF);
    auto mask = rect(100, 100, 50, 50, 0x00FF00);
    stage->addChild(masked);
    stage->addChild(mask);  // on the stage, but a mask is never drawn
    masked->setMask(mask);
    auto hidden = rect(300, 300, 20, 20, 0xFF0000);
    hidden->setVisible(false);
    auto clear = rect(350, 300, 20, 20, 0xFF0000);
    clear->setAlpha(0);
    auto parentHidden = std::make_shared<Sprite>();
    parentHidden->addChild(rect(400, 300, 20, 20, 0xFF0000));
    parentHidden->setVisible(false);
    stage->addChild(hidden);
    stage->addChild(clear);
    stage->addChild(parentHidden);
    frame();
    EXPECT_RGB_NEAR(at(125, 125), 0, 0, 255, 0);
    EXPECT_RGB_NEAR(at(100, 100), 0, 0, 255, 0);
    EXPECT_RGB_NEAR(at(99.5, 125), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(150, 125), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(310, 310), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(360, 310), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(410, 310), 0, 0, 0, 0);

    // The mask moves: the clip follows its bounds on the stage.
    mask->setX(200);
    frame();
    EXPECT_RGB_NEAR(at(125, 125), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(325, 125), 0, 0, 255, 0);
}

TEST_F(RenderTest, RotatedAndScaledChildLandsWhereLocalToGlobalSays) {
    auto parent = std::make_shared<Sprite>();
    parent->setPosition(300, 200);
    parent->setRotation(30);
    parent->setScale(1.5);
    auto child = rect(0, 0, 40, 20, 0xFF0000);
    child->setPosition(10, -20);
    child->setRotation(-75);
    child->setScaleX(2);
    parent->addChild(child);
    stage->addChild(parent);
    frame();
    struct Case {
        Point local;
        bool inside;
    };
    for (auto c : std::vector<Case>{{{20, 10}, true}, {{2, 2}, true}, {{38, 18}, true}, {{-3, 10}, false},
                                    {{43, 10}, false}, {{20, 23}, false}, {{20, -3}, false}}) {
        Point g = child->localToGlobal(c.local);
        ASSERT_TRUE(g.x > 0 && g.x < 600 && g.y > 0 && g.y < 400);
        EXPECT_EQ(at(g.x, g.y).r, c.inside ? 255 : 0) << c.local.x << "," << c.local.y;
        EXPECT_EQ(child->hitTestPoint(g.x, g.y), c.inside);
    }
}

TEST_F(RenderTest, SvgArtIsDrawnAroundItsOriginAndRasterisedOncePerScale) {
    auto art = std::make_shared<ArtObject>(redArt());
    art->setPosition(200, 100);
    stage->addChild(art);
    frame();
    EXPECT_RGB_NEAR(at(200, 100), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(at(176, 81), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(at(223.5, 119.5), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(at(174, 100), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(200, 121), 0, 0, 0, 0);
    EXPECT_EQ(renderer.cairo().artCache().rasterisations(), 1u);

    // Moving it, and showing the same art again from a new source object, reuse the raster.
    for (int i = 0; i < 3; ++i) {
        art->setX(art->x() + 10);
        frame();
    }
    auto again = std::make_shared<ArtObject>(redArt());
    again->setPosition(400, 300);
    again->setRotation(45);
    stage->addChild(again);
    frame();
    EXPECT_RGB_NEAR(at(400, 300), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(at(230, 100), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(at(200, 100), 0, 0, 0, 0);  // no trail where it was
    EXPECT_EQ(renderer.cairo().artCache().rasterisations(), 1u);
    EXPECT_EQ(renderer.renders(), 5u);

    // Zoomed well beyond the output scale it is rasterised again, sharper, once.
    again->setScale(3);
    frame();
    again->setScale(3.2);
    frame();
    EXPECT_EQ(renderer.cairo().artCache().rasterisations(), 2u);
    EXPECT_RGB_NEAR(at(400 + 60, 300), 255, 0, 0, 0);
}

TEST_F(RenderTest, ALayerOfTheStagesSizeKeepsOnlyWhatItDrawsAndDrawsItInPlace) {
    // A cutscene's layer: the stage's box, one small mouth in it, shown still, zoomed and
    // turned; the raster keeps the mouth alone and every drawing puts it where the art says.
    auto a = std::make_shared<ArtSource>();
    a->key = "test/layer.svg";
    a->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">
                <rect width="600" height="400" fill="none"/>
                <rect x="300" y="250" width="40" height="20" fill="#00ff00"/></svg>)";
    a->width = 600, a->height = 400;
    auto layer = std::make_shared<ArtObject>(a);
    stage->addChild(layer);
    frame();
    EXPECT_RGB_NEAR(at(300.5, 250.5), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(339.5, 269.5), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(299, 260), 0, 0, 0, 0);
    EXPECT_RGB_NEAR(at(320, 271), 0, 0, 0, 0);
    EXPECT_LT(renderer.cairo().artCache().bytes(), size_t(1200) * 800 * 4 / 50) << "the clear stage is not kept";

    layer->setScale(1.1);  // about the stage's top left, as a camera pushes in
    frame();
    EXPECT_RGB_NEAR(at(331, 276), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(373, 296), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(328, 286), 0, 0, 0, 0);
    layer->setScale(1);
    layer->setRotation(90);  // (x, y) of the art lands at (-y, x)
    layer->setX(400);
    frame();
    EXPECT_RGB_NEAR(at(400 - 260, 320), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(400 - 240, 320), 0, 0, 0, 0);
}

TEST_F(RenderTest, OpaqueWallArtLeavesNothingOfEarlierFramesVisible) {
    // An opaque wall placed pixel for pixel is copied, not blended; the picture is cleared
    // first unless the wall covers all of it.
    for (double wallHeight : {400.0, 390.0}) {
        SCOPED_TRACE(wallHeight);
        stage->removeChildren();
        auto wall = std::make_shared<ArtSource>();
        wall->key = "test/wall-" + std::to_string(int(wallHeight));
        wall->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"
                        preserveAspectRatio="none"><rect width="10" height="10" fill="#336699"/></svg>)";
        wall->width = 600, wall->height = wallHeight;
        stage->addChild(std::make_shared<ArtObject>(wall));
        auto spot = rect(0, 0, 20, 20, 0xFF0000, 0.5);
        spot->setPosition(100, 385);
        stage->addChild(spot);
        frame();
        spot->setX(300);
        frame();
        EXPECT_RGB_NEAR(at(50, 50), 0x33, 0x66, 0x99, 0);
        EXPECT_RGB_NEAR(at(105, 386), 0x33, 0x66, 0x99, 0);
        if (wallHeight < 400) {
            EXPECT_RGB_NEAR(at(105, 395), 0, 0, 0, 0);
        } else {
            EXPECT_RGB_NEAR(at(105, 395), 0x33, 0x66, 0x99, 0);
        }
        EXPECT_RGB_NEAR(at(305, 386), 0x99, 0x66 / 2, 0x99 / 2, 2);
    }
}

// Opaque art drawn over the whole picture hides what lies under it, which is then not drawn:
// every picture, still and moving, is the one drawn with all of it (beside a renderer that sees
// the same art at 0.999 of its opacity, which hides nothing), and where the art leaves a strip
// of the picture open, what lies under shows there.
TEST_F(RenderTest, OpaqueArtOverThePictureLeavesItAsIfEverythingUnderItWereDrawn) {
    stage->addChild(rect(0, 0, 600, 400, 0x00FF00));
    auto prop = std::make_shared<ArtObject>(redArt());
    prop->setPosition(60, 200);
    stage->addChild(prop);
    auto pair = std::make_shared<Sprite>();  // drawn as one picture: a group
    pair->setAlpha(0.5);
    pair->addChild(rect(10, 300, 50, 50, 0x0000FF));
    pair->addChild(rect(30, 320, 50, 50, 0x0000FF));
    stage->addChild(pair);
    // A wall with a clear margin down its left side and a soft right edge.
    auto wallArt = std::make_shared<ArtSource>();
    wallArt->key = "test/margined-wall.svg";
    wallArt->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="420">
                      <rect x="40" width="599.5" height="420" fill="#336699"/></svg>)";
    wallArt->width = 640, wallArt->height = 420;
    auto wall = std::make_shared<ArtObject>(wallArt);
    stage->addChild(wall);
    auto spot = rect(200, 100, 40, 40, 0xFFFFFF, 0.5);
    stage->addChild(spot);

    HeadlessRenderer whole{1200, 800};
    auto mostDiff = [&] {
        wall->setAlpha(0.999);
        whole.render(*stage);
        wall->setAlpha(1);
        int most = 0;
        for (int y = 0; y < 800; y += 3)
            for (int x = 0; x < 1200; x += 3) {
                uint32_t a = renderer.pixel(x, y), b = whole.pixel(x, y);
                for (int sh : {0, 8, 16}) most = std::max(most, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
            }
        return most;
    };
    const struct {
        const char* what;
        double x, y, scale;
        bool open;  // a strip at the left shows what is under the wall
    } cases[] = {
        {"over all of it, drawn to scale", -45, -10, 1.02, false},
        {"over all of it, pushed in", -120, -60, 1.3, false},
        {"its clear margin over the picture", -20, -10, 1.02, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        wall->setPosition(c.x, c.y);
        wall->setScale(c.scale);
        frame();
        frame();  // at rest
        EXPECT_LE(mostDiff(), 2);
        EXPECT_RGB_NEAR(at(220, 120), (0xFF + 0x33) / 2, (0xFF + 0x66) / 2, (0xFF + 0x99) / 2, 2);
        if (c.open) {
            EXPECT_RGB_NEAR(at(5, 100), 0, 255, 0, 0);
        } else {
            EXPECT_RGB_NEAR(at(5, 100), 0x33, 0x66, 0x99, 0);
            EXPECT_RGB_NEAR(at(62, 202), 0x33, 0x66, 0x99, 0);
        }
        // Moving: drawn with cheap sampling, then again at rest, and only the spot moving.
        for (int i = 1; i <= 3; ++i) {
            wall->setX(c.x - i * 0.7);
            frame();
            EXPECT_LE(mostDiff(), 2) << "moving, step " << i;
        }
        frame();
        EXPECT_LE(mostDiff(), 2) << "at rest after moving";
        spot->setX(20);
        frame();
        EXPECT_LE(mostDiff(), 2) << "the spot moved";
        spot->setX(0);
    }
}

// Scaled and turned art at rest, under a light that changes every frame, is drawn from its
// picture as it lands: every picture is the one a renderer drawing the stage for the first
// time makes (to the rounding of a blend), while it rests, after it moved and came to rest
// elsewhere, after it turned, and at another size of the picture.
TEST_F(RenderTest, ScaledArtAtRestUnderAChangingLightShowsWhatAFreshDrawingShows) {
    stage->addChild(rect(0, 0, 600, 400, 0x204060));
    auto back = std::make_shared<ArtObject>(redArt("test/red-settled.svg"));
    back->setPosition(300, 200);
    back->setScale(3.1);
    back->setRotation(7);
    stage->addChild(back);
    auto light = rect(250, 150, 100, 100, 0xFFFFFF, 0.3);
    stage->addChild(light);
    auto picture = [](cairo_surface_t* s) {
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(d, d + size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s));
    };
    // Drawn from its picture, a blend may come out a step or two from the fresh drawing's.
    auto asFresh = [&] {
        HeadlessRenderer fresh{renderer.width(), renderer.height()};
        fresh.render(*stage);
        auto a = picture(renderer.surface()), b = picture(fresh.surface());
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
        return true;
    };
    for (int i = 0; i < 4; ++i) {
        light->setAlpha(0.3 + 0.1 * i);
        frame();
        EXPECT_TRUE(asFresh()) << "the light changed, frame " << i;
        const double a = 0.3 * (0.3 + 0.1 * i);  // the fill's and the light's opacity
        EXPECT_RGB_NEAR(at(300, 200), 255, 255 * a, 255 * a, 2);  // the art, under the light
        EXPECT_RGB_NEAR(at(300, 146), 255, 0, 0, 2);              // the art, near its top edge
        EXPECT_RGB_NEAR(at(300, 130), 0x20, 0x40, 0x60, 2);       // just above it
    }
    back->setPosition(320, 210);
    frame();  // moving
    frame();  // at rest again
    light->setAlpha(0.9);
    frame();
    EXPECT_TRUE(asFresh()) << "at rest in its new place";
    back->setRotation(-4);
    frame();
    frame();
    EXPECT_TRUE(asFresh()) << "at rest, turned";
    renderer.setSize(900, 600);
    stage->markDirty();
    frame();
    EXPECT_TRUE(asFresh()) << "drawn at another size of the picture";
}

TEST_F(RenderTest, BrokenArtIsTracedOnceAndDrawsNothing) {
    auto bad = std::make_shared<ArtSource>();
    bad->key = "test/broken.svg";
    bad->svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect";
    bad->width = 10, bad->height = 10;
    auto art = std::make_shared<ArtObject>(bad);
    stage->addChild(art);
    stage->addChild(rect(100, 100, 10, 10, 0x00FF00));
    frame();
    art->setX(5);
    frame();
    EXPECT_RGB_NEAR(at(105, 105), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(5, 5), 0, 0, 0, 0);
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](auto& t) { return t.find("test/broken.svg") != std::string::npos; }),
              1);
}

TEST_F(RenderTest, ButtonDrawsItsShownStateInItsOwnSpace) {
    auto button = std::make_shared<SimpleButton>();
    auto up = rect(0, 0, 40, 40, 0x00FF00);
    up->setPosition(5, 5);  // a state's own placement counts, inside the button's
    button->setUpState(up);
    button->setOverState(rect(0, 0, 40, 40, 0x0000FF));
    button->setHitTestState(rect(0, 0, 50, 50, 0xFF0000));  // never drawn
    button->setPosition(100, 100);
    button->setScale(2);
    stage->addChild(button);
    frame();
    EXPECT_RGB_NEAR(at(115, 115), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(185, 185), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(at(105, 105), 0, 0, 0, 0);  // the up state starts at 5, 5 in the button
    EXPECT_RGB_NEAR(at(195, 195), 0, 0, 0, 0);

    stage->postPointer(PointerAction::Move, 150, 150);
    frame();
    ASSERT_EQ(button->state(), SimpleButton::State::Over);
    EXPECT_RGB_NEAR(at(105, 105), 0, 0, 255, 0);
    EXPECT_RGB_NEAR(at(150, 150), 0, 0, 255, 0);
}

TEST_F(RenderTest, ScreenshotWritesAPngOfTheStage) {
    stage->addChild(rect(0, 0, 300, 400, 0xFF0000));
    std::string path = ::testing::TempDir() + "/render-shot.png";
    ASSERT_TRUE(screenshot(*stage, path, 300, 200));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 300);
    EXPECT_EQ(cairo_image_surface_get_height(png), 200);
    EXPECT_EQ(rt::pixelOf(png, 149, 100), 0xFFFF0000u);
    EXPECT_EQ(rt::pixelOf(png, 150, 100), 0xFF000000u);
    cairo_surface_destroy(png);
    std::remove(path.c_str());

    EXPECT_FALSE(screenshot(*stage, ::testing::TempDir() + "/no/such/dir/shot.png", 300, 200));
    EXPECT_TRUE(traced("shot.png"));
}

TEST_F(RenderTest, AnObjectBlownUpBeyondDrawingIsSkippedAndTheRestOfTheFrameIsDrawn) {
    for (double bad : {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        while (stage->numChildren()) stage->removeChildAt(0);
        auto huge = rect(0, 0, 10, 10, 0x0000FF);
        huge->setScaleX(bad);
        stage->addChild(huge);
        stage->addChild(rect(100, 50, 40, 30, 0xFF0000));
        frame();
        EXPECT_RGB_NEAR(at(110, 60), 255, 0, 0, 0);
    }
    EXPECT_FALSE(traced("drawing failed"));
}

// A screen about to be shown has its art made ahead, off the frame: the frame that first shows
// it rasterises nothing itself, and draws it as a frame without the preparation would.
TEST_F(RenderTest, ArtPreparedAheadIsDrawnWithoutRasterisingInTheFrameThatShowsIt) {
    stage->addChild(rect(0, 0, 600, 400, 0x000080));
    frame();
    auto& cache = renderer.cairo().artCache();
    for (bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        auto scene = std::make_shared<Sprite>();
        auto art = std::make_shared<ArtObject>(redArt(prepared ? "test/ahead.svg" : "test/late.svg"));
        art->setPosition(100, 100);
        art->setAlpha(0);  // hidden at first, as an intro fades it in
        scene->addChild(art);
        uint64_t before = cache.rasterisedWhileDrawing();
        if (prepared) {
            stage->prepareToShow(*scene);
            cache.finishPrepared();
        }
        stage->addChild(scene);
        art->setAlpha(1);
        frame();
        EXPECT_EQ(cache.rasterisedWhileDrawing() - before, prepared ? 0u : 1u);
        EXPECT_RGB_NEAR(at(100, 100), 255, 0, 0, 0);
        EXPECT_RGB_NEAR(at(130, 100), 0, 0, 128, 0);
        stage->removeChild(scene.get());
    }
}

// A room's backdrop pushing in by a few percent, as the player walks out, draws from the raster
// it rests with; small art scaled as much gets a sharper raster of its own.
TEST_F(RenderTest, LargeArtPushingInDrawsFromItsRestingRaster) {
    auto sized = [](std::string key, double w, double h) {
        auto a = std::make_shared<ArtSource>();
        a->key = std::move(key);
        a->svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                 std::to_string(h) + "\"><rect width=\"100%\" height=\"100%\" fill=\"#ff0000\"/></svg>";
        a->width = w, a->height = h;
        return std::shared_ptr<const ArtSource>(a);
    };
    struct Case {
        const char* what;
        double w, h;
        uint64_t rasters;  // after drawing at rest and then pushed in to 1.12
    } cases[] = {{"a full-stage backdrop", 600, 400, 1}, {"a small prop", 40, 40, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (stage->numChildren()) stage->removeChildAt(0);
        auto& cache = renderer.cairo().artCache();
        uint64_t before = cache.rasterisations();
        auto art = std::make_shared<ArtObject>(sized(std::string("test/push-") + c.what + ".svg", c.w, c.h));
        stage->addChild(art);
        frame();
        for (double s : {1.03, 1.06, 1.09, 1.12}) {
            art->setScaleX(s), art->setScaleY(s);
            frame();
        }
        EXPECT_EQ(cache.rasterisations() - before, c.rasters);
        EXPECT_RGB_NEAR(at(std::min(c.w * 1.1, 599.0), std::min(c.h * 1.1, 399.0)), 255, 0, 0, 0);
    }
}

// The raster cache's budget: art on the screen and art prepared for the screen on its way stay;
// room is made from what was shown longest ago, before the next screen's art is rasterised.
TEST_F(RenderTest, TheRasterCacheKeepsTheScreenAndTheOneComingAndDropsWhatWasShownLongestAgo) {
    auto& cache = renderer.cairo().artCache();
    constexpr size_t kPicture = 1200 * 800 * 4;  // one full-stage raster at this output
    cache.setBudgetBytes(kPicture * 5 / 2);
    auto screen = [](const std::string& name, const char* fill) {
        auto a = std::make_shared<ArtSource>();
        a->key = "test/screen-" + name + ".svg";
        a->svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400">)") +
                 "<rect width=\"600\" height=\"400\" fill=\"" + fill + "\"/></svg>";
        a->width = 600, a->height = 400;
        auto s = std::make_shared<Sprite>();
        s->addChild(std::make_shared<ArtObject>(a));
        return std::make_pair(std::shared_ptr<Sprite>(s), a->key);
    };
    auto [a, aKey] = screen("a", "#ff0000");
    auto [b, bKey] = screen("b", "#00ff00");
    auto [c, cKey] = screen("c", "#0000ff");
    auto [d, dKey] = screen("d", "#ffff00");
    auto show = [&](const std::shared_ptr<Sprite>& next) {
        stage->removeChildren();
        stage->addChild(next);
        frame();
    };
    auto prepare = [&](const std::shared_ptr<Sprite>& next) {
        stage->prepareToShow(*next);
        cache.finishPrepared();
    };
    show(a);
    prepare(b);
    show(b);
    EXPECT_TRUE(cache.holds(aKey)) << "the screen just left";
    bool drawn = true;
    EXPECT_TRUE(cache.holds(bKey, &drawn));
    EXPECT_FALSE(drawn) << "prepared ahead, not rasterised by the frame that showed it";

    prepare(c);  // a third picture does not fit: the oldest goes before it is made
    EXPECT_FALSE(cache.holds(aKey));
    EXPECT_TRUE(cache.holds(bKey));
    EXPECT_TRUE(cache.holds(cKey));
    EXPECT_LE(cache.bytes(), cache.budgetBytes());

    // With room for less than two pictures, the one on the screen and the one prepared both stay,
    // through frames at rest, until the prepared one has been shown; what the previous
    // preparation made and never showed goes first.
    cache.setBudgetBytes(kPicture * 3 / 2);
    prepare(d);
    EXPECT_FALSE(cache.holds(cKey));
    for (int i = 0; i < 3; ++i) {
        stage->markDirty();
        frame();
    }
    EXPECT_TRUE(cache.holds(bKey));
    EXPECT_TRUE(cache.holds(dKey));
    uint64_t drawnBefore = cache.rasterisedWhileDrawing();
    show(d);
    EXPECT_EQ(cache.rasterisedWhileDrawing(), drawnBefore);
    EXPECT_RGB_NEAR(at(300, 200), 255, 255, 0, 0);
    stage->markDirty();
    frame();
    EXPECT_FALSE(cache.holds(bKey)) << "once off the screen, over the budget";
    EXPECT_TRUE(cache.holds(dKey));
}

// Scaled art that moves is drawn with a fast filter, and the picture once it holds still with
// the good one: the stage draws once more after the movement, then rests.
TEST_F(RenderTest, MovingScaledArtIsDrawnFastAndItsPictureAtRestWell) {
    auto stripes = std::make_shared<ArtSource>();
    stripes->key = "test/stripes.svg";
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)";
    for (int x = 0; x < 200; x += 2) svg += "<rect x=\"" + std::to_string(x) + "\" width=\"1\" height=\"200\" fill=\"#fff\"/>";
    stripes->svg = svg + "</svg>";
    stripes->width = stripes->height = 200;
    auto art = std::make_shared<ArtObject>(stripes);
    art->setPosition(100, 50);
    art->setScale(0.43);
    stage->addChild(art);
    auto picture = [&] {
        cairo_surface_t* s = renderer.cairo().surface();
        const unsigned char* d = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(d, d + size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s));
    };
    using Kind = Stage::FrameNeed::Kind;
    frame();
    EXPECT_FALSE(renderer.drawAgain()) << "art that just came is not moving";
    EXPECT_EQ(stage->frameNeed().kind, Kind::Rest);

    art->setScale(0.41);
    art->setX(101.3);
    frame();
    EXPECT_TRUE(renderer.drawAgain());
    EXPECT_EQ(stage->frameNeed().kind, Kind::EveryFrame) << "the still picture is drawn next";
    const auto moving = picture();
    const uint64_t draws = stage->drawsDone();
    frame();
    EXPECT_EQ(stage->drawsDone(), draws + 1);
    EXPECT_FALSE(renderer.drawAgain());
    EXPECT_EQ(stage->frameNeed().kind, Kind::Rest);
    const auto still = picture();
    EXPECT_NE(moving, still) << "the moving picture used the same filter";

    // The still picture is the one a renderer that never saw the movement draws.
    HeadlessRenderer fresh{1200, 800};
    fresh.render(*stage);
    cairo_surface_t* s = fresh.cairo().surface();
    const unsigned char* d = cairo_image_surface_get_data(s);
    EXPECT_EQ(still, std::vector<unsigned char>(d, d + size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)));
}

// Art zoomed far in is drawn from a raster of at most one stage's pixels, not one at the zoom's
// scale (a full-stage picture at four times would take 16 stages' worth), and the whole zoom
// from one raster once it is past that.
TEST_F(RenderTest, AZoomedInPictureKeepsItsRasterWithinTwoStages) {
    auto wall = std::make_shared<ArtSource>();
    wall->key = "test/zoomed-wall.svg";
    wall->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400">
                   <rect width="600" height="400" fill="#3060a0"/><circle cx="300" cy="200" r="20" fill="#fff"/></svg>)";
    wall->width = 600, wall->height = 400;
    auto art = std::make_shared<ArtObject>(wall);
    stage->addChild(art);
    const double stagePixels = 1200.0 * 800 * 4;  // bytes of one stage's picture
    for (double zoom : {1.0, 2.0, 4.0}) {
        art->setScale(zoom);
        art->setPosition(300 - 300 * zoom, 200 - 200 * zoom);  // about the centre
        frame();
        frame();  // the still picture
        EXPECT_RGB_NEAR(at(300, 200), 255, 255, 255, 8);
    }
    // The rasters at one time and (capped, one for both) at two and four times: 1 + 1 stages
    // at most, where an uncapped zoom would hold 1 + 4 + 16.
    EXPECT_LE(double(renderer.cairo().artCache().bytes()), 2 * stagePixels + 65536) << "no raster of sixteen stages";
}
