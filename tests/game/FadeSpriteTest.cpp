// Panels fade in and take taps only once the fade has ended.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "game/FadeSprite.h"

namespace {

struct Panel : game::FadeSprite {
    int activations = 0, deactivations = 0, taps = 0;
    eng::ScopedConnection tap;
    Panel() {
        graphics().fillRect(0, 0, 200, 100, 0x333333);
        tap = addEventListener(eng::events::CLICK, [this](eng::Event&) { ++taps; });
    }
    void activate() override { ++activations; }
    void deactivate() override { ++deactivations; }
};

TEST(FadeSprite, IgnoresTapsUntilItsFadeInHasEnded) {
    harness::GameServices services;
    eng::HeadlessDriver d;
    auto panel = std::make_shared<Panel>();
    d.stage().addChild(panel);
    EXPECT_EQ(panel->alpha(), 0);
    d.tap(50, 50);
    EXPECT_EQ(panel->taps, 0);
    int frames = 1;  // the tap's frame stepped the fade once
    while (panel->activations == 0 && frames < 100) {
        d.frame();
        ++frames;
    }
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(frames, 12);  // opacity += (1 - opacity) / 3 until within 0.01 of 1
    d.tap(50, 50);
    EXPECT_EQ(panel->taps, 1);
    d.stage().removeChild(panel.get());
    EXPECT_EQ(panel->deactivations, 1);
}

}  // namespace
