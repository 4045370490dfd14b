// The SDL window on SDL's dummy video driver: input mapped onto the stage, Back's default.
#ifdef DH_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/sdl/SdlWindow.h"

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
    void mouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
        push(e);
    }
};

TEST_F(WindowFixture, ClicksAreMappedOntoTheStretchedStage) {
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

}  // namespace
#endif
