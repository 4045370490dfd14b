// The SDL window on SDL's dummy video driver: input mapped onto the stage, the defaults of Back
// and of the close button, and the game answering both with its exit question.
#ifdef DH_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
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

}  // namespace
#endif
