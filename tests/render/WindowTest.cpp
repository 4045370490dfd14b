// The SDL window on SDL's dummy video driver: what its surface shows (the stage's picture and
// the bars), input mapped onto the stage (and the bars around it), the defaults of Back and of
// the close button, the game answering both with its exit question, the full-screen keys and Tab;
// the frame loop on a wall clock, which runs no frame while the stage rests and the frame of
// whatever ends the rest at once.
#ifdef DH_HAVE_SDL
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/cairo/CairoRenderer.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/Art.h"
#include "engine/services/Services.h"
#include "engine/time/Timer.h"
#include "game/ConfirmPanel.h"
#include "game/Main.h"
#include "game/utils/Singleton.h"

using namespace eng;

namespace {

struct WindowFixture : ::testing::Test {
    HeadlessDriver d;  // its stage and virtual clock; the window only draws and feeds input
    SdlWindow window;
    bool opened = false;
    WindowFixture() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        opened = window.open("test", 1200, 800);
        d.stage().setRenderer(&window);
    }
    ~WindowFixture() override { d.stage().setRenderer(nullptr); }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        window.pumpEvents(d.stage());
        d.frame();
    }
    static SDL_Event buttonEvent(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        return e;
    }
    void mouseButton(Uint32 type, int x, int y) { push(buttonEvent(type, x, y)); }
    // A press and its release queued in one step (from any thread): the loop finds the whole
    // tap waiting, as after a tap made while it slept, never the press alone.
    static void tapAt(int x, int y) {
        SDL_Event both[2] = {buttonEvent(SDL_MOUSEBUTTONDOWN, x, y), buttonEvent(SDL_MOUSEBUTTONUP, x, y)};
        SDL_PeepEvents(both, 2, SDL_ADDEVENT, 0, 0);
    }
};

TEST_F(WindowFixture, ClicksAreMappedOntoTheScaledStage) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    auto target = std::make_shared<Sprite>();
    target->graphics().fillRect(0, 0, 50, 50, 0xff0000);
    target->setPosition(100, 100);
    d.stage().addChild(target);
    std::vector<std::pair<double, double>> clicks;
    Connections c;
    c += target->addEventListener(events::CLICK, [&](Event& e) {
        auto& pe = static_cast<PointerEvent&>(e);
        clicks.emplace_back(pe.stageX, pe.stageY);
    });
    // Window pixels (250, 240) are stage units (125, 120) at 2x.
    mouseButton(SDL_MOUSEBUTTONDOWN, 250, 240);
    mouseButton(SDL_MOUSEBUTTONUP, 250, 240);
    window.pumpEvents(d.stage());
    d.frame();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(clicks[0].first, 125, 0.5);
    EXPECT_NEAR(clicks[0].second, 120, 0.5);
    EXPECT_GT(d.stage().drawsDone(), 0u);
}

TEST_F(WindowFixture, BackEndsTheLoopUnlessAListenerKeepsIt) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    auto key = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        push(e);
        window.pumpEvents(d.stage());
        d.frame();
    };
    {
        Connections c;
        c += d.stage().addEventListener(events::KEY_DOWN, [](Event& e) { e.preventDefault(); });
        key();
        EXPECT_FALSE(window.quitRequested());
    }
    key();
    EXPECT_TRUE(window.quitRequested());
}

// How far what the window's surface shows departs from the stage drawn on its own at the
// window's view, and from the bars around it: the pixels that differ, and the first of them.
// Turned art that rests is drawn from its picture as it lands (see CairoRenderer), whose blends
// may come out a step or two from a first drawing's: on the stage, a pixel differs from three
// steps on.
bool nearRgb(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    return true;
}
struct Shown {
    long stageOff = 0, barsOff = 0;
    std::string first;
    long pictureOff = -1;  // pixels of shownPicture() that differ; -1 when there is none
};
Shown compareWithReference(SdlWindow& window, Stage& stage) {
    Shown out;
    SDL_Surface* s = SDL_GetWindowSurface(window.sdlWindow());
    const StageView v = window.view();
    if (!s || v.w <= 0) {
        out.first = "no surface";
        out.stageOff = 1;
        return out;
    }
    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, v.w, v.h);
    CairoRenderer reference(1, 1);
    reference.renderTo(ref, stage);
    const unsigned char* refData = cairo_image_surface_get_data(ref);
    const int refStride = cairo_image_surface_get_stride(ref);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
            Uint8 r, g, b;
            SDL_GetRGB(px, s->format, &r, &g, &b);
            uint32_t shown = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b, want = 0x0d0f14;  // the bars
            bool onStage = x >= v.x && y >= v.y && x < v.x + v.w && y < v.y + v.h;
            if (onStage)
                want = reinterpret_cast<const uint32_t*>(refData + (y - v.y) * refStride)[x - v.x] & 0xFFFFFF;
            if (onStage ? nearRgb(shown, want) : shown == want) continue;
            ++(onStage ? out.stageOff : out.barsOff);
            if (out.first.empty()) out.first = std::to_string(x) + "," + std::to_string(y);
        }
    if (cairo_surface_t* pic = window.shownPicture()) {
        // What the window says it showed, as a player's sight reads it.
        out.pictureOff = cairo_image_surface_get_width(pic) == v.w && cairo_image_surface_get_height(pic) == v.h ? 0 : 1;
        cairo_surface_flush(pic);
        for (int y = 0; y < v.h && !out.pictureOff; ++y)
            for (int x = 0; x < v.w; ++x)
                out.pictureOff += !nearRgb(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pic) +
                                                                           y * cairo_image_surface_get_stride(pic))[x],
                                           reinterpret_cast<const uint32_t*>(refData + y * refStride)[x]);
    }
    cairo_surface_destroy(ref);
    return out;
}

// The software window shows the stage's picture exactly, at its place between the bars, when
// cairo draws straight into the window's surface and when it draws into a picture of its own
// that SDL converts: after the first frame, a frame where one object moved, a resize (a new
// surface), a change of fit and an expose; a screenshot is that picture too, and so is the
// presented picture the window hands out (what the playthrough's player sees).
TEST_F(WindowFixture, TheWindowShowsTheStagesPictureThroughChangesResizesAndExposes) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    Stage& stage = d.stage();
    auto backdrop = std::make_shared<Sprite>();
    backdrop->graphics().fillRect(0, 0, 600, 400, 0x40506a);
    stage.addChild(backdrop);
    auto art = std::make_shared<ArtSource>();
    art->key = "test/window-disc.svg";
    art->svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="90">
                  <ellipse cx="60" cy="45" rx="55" ry="40" fill="#e0a030" fill-opacity="0.8"/></svg>)";
    art->width = 120, art->height = 90;
    auto disc = std::make_shared<ArtObject>(art);
    disc->setPosition(233.3, 151.7);
    disc->setRotation(17);
    stage.addChild(disc);
    auto pair = std::make_shared<Sprite>();  // overlapping children at half opacity: a group
    pair->graphics().fillCircle(80, 300, 45, 0xff3030);
    auto second = std::make_shared<Shape>();
    second->graphics().fillCircle(130, 300, 45, 0x30ff30);
    pair->addChild(second);
    pair->setAlpha(0.5);
    stage.addChild(pair);
    auto mover = std::make_shared<Shape>();
    mover->graphics().fillRect(0, 0, 33, 21, 0xffffff, 0.7);
    mover->setPosition(400.25, 60.5);
    stage.addChild(mover);

    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "drawn in place" : "drawn apart and converted");
        window.close();
        ASSERT_TRUE(window.open("test", 1200, 800, Presentation::Software));
        window.setFit(StageFit::Letterbox);
        window.setDrawInPlace(inPlace);
        stage.setRenderer(&window);
        auto pushed = [&] { return window.lastPushedRects(); };
        auto step = [&](const char* what, StageView view) {
            SCOPED_TRACE(what);
            EXPECT_EQ(window.view(), view);
            EXPECT_EQ(window.drawsInPlace(), inPlace);
            Shown shown = compareWithReference(window, stage);
            EXPECT_EQ(shown.stageOff, 0) << "first at " << shown.first;
            EXPECT_EQ(shown.barsOff, 0) << "first at " << shown.first;
            EXPECT_EQ(shown.pictureOff, 0) << "the picture the window presented";
        };
        EXPECT_EQ(window.shownPicture(), nullptr) << "nothing presented yet";
        stage.markDirty();
        window.pumpEvents(stage);
        d.frame();
        step("the first frame", {0, 0, 1200, 800});
        stage.markDirty();
        d.frame();
        EXPECT_TRUE(pushed().empty()) << "nothing changed: nothing is drawn again or pushed";

        mover->setPosition(150.75, 320.25);
        d.frame();
        step("one object moved", {0, 0, 1200, 800});

        SDL_SetWindowSize(window.sdlWindow(), 1500, 800);
        window.pumpEvents(stage);  // drawn again at once
        step("resized", {150, 0, 1200, 800});
        EXPECT_EQ(pushed(), (std::vector<PixelRect>{{0, 0, 1500, 800}}));
        mover->setX(500);
        d.frame();
        step("resized, then one object moved", {150, 0, 1200, 800});
        // Only where it was and where it is now is drawn and pushed: its box with a unit around
        // from where it was to where it is (x 149.75 to 534 and y 319.25 to 342.25 of the
        // stage), in whole pixels with one more around.
        EXPECT_EQ(pushed(), (std::vector<PixelRect>{{150 + 298, 637, 771, 49}}));

        window.setFit(StageFit::Stretch);
        window.pumpEvents(stage);
        step("stretched", {0, 0, 1500, 800});

        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        uint64_t draws = stage.drawsDone();
        window.pumpEvents(stage);
        EXPECT_EQ(stage.drawsDone(), draws) << "an expose shows the picture again without drawing it";
        EXPECT_EQ(pushed(), (std::vector<PixelRect>{{0, 0, 1500, 800}}));
        step("exposed", {0, 0, 1500, 800});

        std::string path = ::testing::TempDir() + "/window-shot.png";
        ASSERT_TRUE(window.saveScreenshot(stage, path));
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(png), 1500);
        ASSERT_EQ(cairo_image_surface_get_height(png), 800);
        SDL_Surface* s = SDL_GetWindowSurface(window.sdlWindow());
        long off = 0;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1500; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x],
                           s->format, &r, &g, &b);
                uint32_t want = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
                off += !nearRgb(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                                y * cairo_image_surface_get_stride(png))[x],
                                want);
            }
        EXPECT_EQ(off, 0) << "the screenshot is what the window shows";
        cairo_surface_destroy(png);
        std::remove(path.c_str());
    }
}

// Through SDL's renderer (here its software one, which shows the texture in the window's
// surface), the window shows the same picture, and uploads into its texture only what changed:
// nothing when nothing did, the mover's old and new places when it moves, the whole picture
// into a new texture.
TEST_F(WindowFixture, TheHardwareWindowUploadsOnlyWhatChangedAndShowsTheStagesPicture) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    window.close();
    if (!window.open("test", 1200, 800, Presentation::Hardware)) GTEST_SKIP() << "no SDL renderer on the dummy driver";
    ASSERT_EQ(window.presentation(), Presentation::Hardware);
    window.setFit(StageFit::Letterbox);
    Stage& stage = d.stage();
    stage.setRenderer(&window);
    auto backdrop = std::make_shared<Sprite>();
    backdrop->graphics().fillRect(0, 0, 600, 400, 0x40506a);
    stage.addChild(backdrop);
    auto mover = std::make_shared<Shape>();
    mover->graphics().fillRect(0, 0, 33, 21, 0xffffff, 0.7);
    mover->setPosition(150.75, 320.25);
    stage.addChild(mover);
    auto pushed = [&] { return window.lastPushedRects(); };
    auto shows = [&](const char* what) {
        SCOPED_TRACE(what);
        Shown shown = compareWithReference(window, stage);
        EXPECT_EQ(shown.stageOff, 0) << "first at " << shown.first;
        EXPECT_EQ(shown.barsOff, 0) << "first at " << shown.first;
        EXPECT_EQ(shown.pictureOff, 0) << "the picture the window presented";
    };
    stage.markDirty();
    window.pumpEvents(stage);
    d.frame();
    EXPECT_EQ(pushed(), (std::vector<PixelRect>{{0, 0, 1200, 800}}));
    shows("the first frame");
    stage.markDirty();
    d.frame();
    EXPECT_TRUE(pushed().empty()) << "nothing changed: nothing is uploaded";

    mover->setX(500);
    d.frame();
    // Its box with a unit around from where it was to where it is, in whole pixels with one
    // more around (as the software window pushes it).
    EXPECT_EQ(pushed(), (std::vector<PixelRect>{{298, 637, 771, 49}}));
    EXPECT_EQ(window.lastPushedPixels(), 771L * 49);
    shows("one object moved");

    SDL_SetWindowSize(window.sdlWindow(), 1500, 800);
    window.pumpEvents(stage);
    EXPECT_EQ(window.view(), (StageView{150, 0, 1200, 800}));
    EXPECT_EQ(pushed(), (std::vector<PixelRect>{{150, 0, 1200, 800}})) << "a new texture takes the whole picture";
    shows("resized");
    mover->setX(150.75);
    d.frame();
    EXPECT_EQ(pushed(), (std::vector<PixelRect>{{150 + 298, 637, 771, 49}}));
    shows("resized, then moved back");

    // A renderer that lost its textures' pixels, or its device, gets the whole picture again.
    for (Uint32 lost : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SCOPED_TRACE(lost == SDL_RENDER_TARGETS_RESET ? "targets reset" : "device reset");
        SDL_Event e{};
        e.type = lost;
        SDL_PushEvent(&e);
        window.pumpEvents(stage);
        EXPECT_EQ(pushed(), (std::vector<PixelRect>{{150, 0, 1200, 800}}));
        shows("after the loss");
    }
}

struct FitCase {
    int w, h;
    StageFit fit;
    StageView view;  // where the stage is drawn
};

TEST_F(WindowFixture, TapsMapExactlyOntoTheFittedStageAndTheBarsTakeNone) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    const FitCase cases[] = {
        {1200, 800, StageFit::Letterbox, {0, 0, 1200, 800}},      // its own shape: no bars
        {1500, 800, StageFit::Letterbox, {150, 0, 1200, 800}},    // wider: bars left and right
        {2560, 1440, StageFit::Letterbox, {200, 0, 2160, 1440}},  // a 16:9 screen
        {1200, 1000, StageFit::Letterbox, {0, 100, 1200, 800}},   // taller: bars above and below
        {1000, 1200, StageFit::Letterbox, {0, 266, 1000, 667}},
        {1500, 800, StageFit::Stretch, {0, 0, 1500, 800}},        // the phone's fit
    };
    auto target = std::make_shared<Sprite>();
    target->graphics().fillRect(0, 0, 600, 400, 0x336699);
    d.stage().addChild(target);
    std::vector<Point> clicks;
    int downs = 0;
    Connections c;
    c += target->addEventListener(events::CLICK, [&](Event& e) {
        auto& pe = static_cast<PointerEvent&>(e);
        clicks.push_back({pe.stageX, pe.stageY});
    });
    c += d.stage().addEventListener(events::MOUSE_DOWN, [&](Event&) { ++downs; });
    for (const FitCase& fc : cases) {
        SCOPED_TRACE(std::to_string(fc.w) + "x" + std::to_string(fc.h) +
                     (fc.fit == StageFit::Stretch ? " stretched" : " letterboxed"));
        window.close();
        ASSERT_TRUE(window.open("test", fc.w, fc.h));
        window.setFit(fc.fit);
        d.stage().setRenderer(&window);
        d.stage().markDirty();
        window.pumpEvents(d.stage());
        d.frame();
        d.stage().drawIfChanged();
        EXPECT_EQ(window.view(), fc.view);
        EXPECT_EQ(fitStage(fc.w, fc.h, 600, 400, fc.fit), fc.view);
        const StageView& v = fc.view;
        // Inside the stage: the exact inverse of the fit the picture is drawn with.
        const int inside[][2] = {{v.x, v.y}, {v.x + v.w / 3, v.y + v.h / 2}, {v.x + v.w - 1, v.y + v.h - 1}};
        for (auto& at : inside) {
            clicks.clear();
            mouseButton(SDL_MOUSEBUTTONDOWN, at[0], at[1]);
            mouseButton(SDL_MOUSEBUTTONUP, at[0], at[1]);
            window.pumpEvents(d.stage());
            d.frame();
            ASSERT_EQ(clicks.size(), 1u) << at[0] << "," << at[1];
            EXPECT_DOUBLE_EQ(clicks[0].x, (at[0] - v.x) * 600.0 / v.w);
            EXPECT_DOUBLE_EQ(clicks[0].y, (at[1] - v.y) * 400.0 / v.h);
        }
        // On the bars, and pressed inside but let go on a bar: nothing is tapped.
        std::vector<std::array<int, 2>> bars;
        if (v.x > 0) bars.push_back({v.x / 2, fc.h / 2}), bars.push_back({fc.w - 1 - v.x / 2, fc.h / 2});
        if (v.y > 0) bars.push_back({fc.w / 2, v.y / 2}), bars.push_back({fc.w / 2, fc.h - 1 - v.y / 2});
        if (fc.fit == StageFit::Letterbox && (fc.w * 2 != fc.h * 3)) {
            EXPECT_FALSE(bars.empty());
        }
        for (auto& at : bars) {
            clicks.clear();
            downs = 0;
            EXPECT_FALSE(window.toStage(d.stage(), at[0], at[1]).has_value());
            mouseButton(SDL_MOUSEBUTTONDOWN, at[0], at[1]);
            mouseButton(SDL_MOUSEBUTTONUP, at[0], at[1]);
            mouseButton(SDL_MOUSEBUTTONDOWN, v.x + v.w / 2, v.y + v.h / 2);
            mouseButton(SDL_MOUSEBUTTONUP, at[0], at[1]);
            window.pumpEvents(d.stage());
            d.frame();
            EXPECT_EQ(downs, 1) << "only the press inside the stage";
            EXPECT_TRUE(clicks.empty()) << at[0] << "," << at[1];
        }
    }
}

TEST_F(WindowFixture, F11AndAltEnterSwitchTheFullScreen) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    struct Step {
        SDL_Keycode sym;
        Uint16 mod;
        bool fullscreenAfter;
    } steps[] = {
        {SDLK_F11, KMOD_NONE, true},      {SDLK_F11, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LALT, true},   {SDLK_RETURN, KMOD_NONE, true},  // Enter alone is no switch
        {SDLK_KP_ENTER, KMOD_RALT, false}, {SDLK_F10, KMOD_NONE, false},
    };
    // The window really takes the screen's size, and the stage is laid out for the window it
    // is in; leaving gives the window and its layout back.
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.sdlWindow()), &screen), 0);
    window.pumpEvents(d.stage());
    d.frame();
    const StageView windowed = window.view();
    for (const Step& s : steps) {
        key(SDL_KEYDOWN, s.sym, s.mod);
        key(SDL_KEYUP, s.sym, s.mod);
        const char* what = SDL_GetKeyName(s.sym);
        EXPECT_EQ(window.fullscreen(), s.fullscreenAfter) << what << " mod " << s.mod;
        window.pumpEvents(d.stage());
        d.frame();
        int w = 0, h = 0;
        SDL_GetWindowSize(window.sdlWindow(), &w, &h);
        if (s.fullscreenAfter) {
            EXPECT_EQ(w, screen.w) << what;
            EXPECT_EQ(h, screen.h) << what;
            EXPECT_EQ(window.view(), fitStage(w, h, 600, 400, window.fit())) << what;
        } else {
            EXPECT_EQ(w, 1200) << what;
            EXPECT_EQ(h, 800) << what;
            EXPECT_EQ(window.view(), windowed) << what << ": the layout is back";
        }
    }
}

TEST_F(WindowFixture, TabComesDownAndUp) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    std::vector<std::string> seen;
    Connections c;
    for (const char* type : {events::KEY_DOWN, events::KEY_UP})
        c += d.stage().addEventListener(type, [&](Event& e) {
            if (static_cast<KeyEvent&>(e).key == Key::Tab) seen.push_back(e.type);
        });
    key(SDL_KEYDOWN, SDLK_TAB);
    key(SDL_KEYUP, SDLK_TAB);
    EXPECT_EQ(seen, (std::vector<std::string>{events::KEY_DOWN, events::KEY_UP}));
}

void closeButton(WindowFixture& f) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    f.push(e);
}

void escape(WindowFixture& f) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    f.push(e);
}

TEST_F(WindowFixture, TheCloseButtonEndsTheLoopUnlessAListenerKeepsIt) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    {
        Connections c;
        c += d.stage().addEventListener(events::CLOSING, [](Event& e) { e.preventDefault(); });
        closeButton(*this);
        window.pumpEvents(d.stage());
        d.frame();
        EXPECT_FALSE(window.quitRequested());
    }
    closeButton(*this);
    window.pumpEvents(d.stage());
    d.frame();
    EXPECT_TRUE(window.quitRequested());
}

// The real game behind the window: Escape and the close button ask first, once, and only the
// confirmed question quits.
TEST_F(WindowFixture, TheGameAsksBeforeTheWindowCloses) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    for (bool byCloseButton : {true, false}) {
        Services previous = installServices({});
        game::resetAllSingletons();
        ClipLibrary::shared();
        auto main = std::make_shared<game::Main>();
        d.stage().addChild(main);
        d.runUntilIdle();
        auto ask = [&] {
            if (byCloseButton) closeButton(*this);
            else escape(*this);
            window.pumpEvents(d.stage());
            d.advanceFrames(15);
        };
        const char* how = byCloseButton ? "close button" : "Escape";
        ask();
        ask();
        EXPECT_FALSE(window.quitRequested()) << how;
        int panels = 0;
        for (int i = 0; i < d.stage().numChildren(); ++i) panels += d.stage().getChildAt(i)->name() == "exitPanel";
        EXPECT_EQ(panels, 1) << how;
        auto* panel = dynamic_cast<game::ConfirmPanel*>(d.stage().getChildByName("exitPanel"));
        ASSERT_TRUE(panel) << how;
        Point p;
        ASSERT_TRUE(d.reachablePoint(panel->confirmLink(), p)) << how;
        d.tap(p.x, p.y);
        EXPECT_TRUE(services().app->quitRequested()) << how << ": the program's loop ends on it";
        d.stage().removeChildren();
        main.reset();
        game::resetAllSingletons();
        installServices(previous);
    }
}

// ---- the frame loop at rest ----

using Kind = Stage::FrameNeed::Kind;

// The loop on a wall clock, as in the program: the fixture's stage, with a runtime of its own.
struct LoopOnTheClock {
    WindowFixture& f;
    Runtime runtime;
    RuntimeScope scope{runtime};
    std::atomic<uint64_t> restedAt{0};  // frames run when the loop first found the stage at rest

    explicit LoopOnTheClock(WindowFixture& fixture) : f(fixture) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what earlier tests left
    }
    // Runs the loop until done() holds. atRest runs once, when the stage first rests; the
    // loop is asked again every second, so that one that never wakes fails rather than hangs.
    void runUntil(const std::function<bool()>& done, const std::function<void()>& atRest = {}) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        f.window.run(
            f.d.stage(),
            [&] {
                if (done() || std::chrono::steady_clock::now() > give_up) return false;
                if (restedAt == 0 && f.d.stage().frameNeed().kind != Kind::EveryFrame) {
                    restedAt = f.d.stage().framesRun();
                    if (atRest) atRest();
                }
                return true;
            },
            1000);
    }
    // Another thread's work: once the stage rests, a while later.
    std::thread later(std::function<void()> work) {
        return std::thread([this, work = std::move(work)] {
            while (restedAt == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            work();
        });
    }
};

// Waiting out a rest in frames would run six of them in 250 ms; the loop runs none, and the
// tap that ends it (its press and release, both waiting when the loop wakes) is handled in the
// very next frame.
TEST_F(WindowFixture, ATapOnAStageAtRestIsHandledInTheNextFrameAndNoFrameRunsBefore) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    LoopOnTheClock loop(*this);
    auto target = std::make_shared<Sprite>();
    target->graphics().fillRect(0, 0, 50, 50, 0xff0000);
    target->setPosition(100, 100);
    d.stage().addChild(target);
    std::atomic<uint64_t> clickedIn{0};
    Connections c;
    c += target->addEventListener(events::CLICK, [&](Event&) { clickedIn = d.stage().framesRun(); });
    std::thread tapper = loop.later([] { tapAt(250, 240); });  // stage (125, 120)
    loop.runUntil([&] { return clickedIn != 0; });
    tapper.join();
    ASSERT_GT(loop.restedAt, 0u);
    EXPECT_EQ(clickedIn, loop.restedAt + 1);
    EXPECT_GT(d.stage().drawsDone(), 0u);
}

// A caller that runs the loop a frame at a time (the playthrough's hand does) gets frames at the
// game's pace, not back to back: each run goes on from the last one's due time.
TEST_F(WindowFixture, FramesRunOneAtATimeKeepTheirPace) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    LoopOnTheClock loop(*this);
    auto mover = std::make_shared<Sprite>();  // something moves: every frame is needed
    d.stage().addChild(mover);
    Connections c;
    c += mover->addEventListener(events::ENTER_FRAME, [&](Event&) { mover->setX(mover->x() + 1); });
    const int runs = 6;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        const uint64_t until = d.stage().framesRun() + 1;
        window.run(d.stage(), [&] { return d.stage().framesRun() < until; });
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, (runs - 1) * d.stage().frameIntervalMs() - 1) << "frames ran back to back";
}

TEST_F(WindowFixture, ATimerWakesTheLoopAtRestForItsFrame) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    LoopOnTheClock loop(*this);
    Timer timer(300, 1);
    std::atomic<uint64_t> firedIn{0};
    ScopedConnection c = timer.addEventListener(events::TIMER, [&](Event&) { firedIn = d.stage().framesRun(); });
    loop.runUntil([&] { return firedIn != 0; }, [&] { timer.start(); });
    ASSERT_GT(loop.restedAt, 0u);
    EXPECT_EQ(firedIn, loop.restedAt + 1);
}

// A thread finishes work that a frame source takes in (as the audio thread does when a sound
// ends): its wake runs the frame that polls the source, and that frame alone.
TEST_F(WindowFixture, AWakeFromAnotherThreadRunsTheFrameThatTakesItsWorkIn) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    LoopOnTheClock loop(*this);
    std::atomic<bool> work{false};
    uint64_t takenIn = 0;
    d.stage().addFrameSource(
        [&] {
            if (work.exchange(false)) takenIn = d.stage().framesRun();
        },
        [&] { return work.load(); });
    std::thread worker = loop.later([&] {
        work = true;
        wakeFrameLoop();
    });
    loop.runUntil([&] { return takenIn != 0; });
    worker.join();
    ASSERT_GT(loop.restedAt, 0u);
    EXPECT_EQ(takenIn, loop.restedAt + 1);
}

// The phone's background mode: frames are days apart, but timers fire on time and a frame
// source with work is polled meanwhile, without a frame.
TEST_F(WindowFixture, InTheBackgroundTimersAndBusySourcesAreServedBetweenFrames) {
    if (!opened) GTEST_SKIP() << "SDL's dummy video driver is not available";
    LoopOnTheClock loop(*this);
    d.stage().setFrameRate(0.0000001);
    Timer timer(200, 1);
    bool fired = false;
    ScopedConnection c = timer.addEventListener(events::TIMER, [&](Event&) { fired = true; });
    int polls = 0;
    d.stage().addFrameSource([&] { ++polls; }, [&] { return !fired; });
    timer.start();
    loop.runUntil([&] { return fired; });
    EXPECT_TRUE(fired);
    EXPECT_EQ(d.stage().framesRun(), 1u);  // the first, at once
    EXPECT_GT(polls, 1);
}

}  // namespace
#endif
