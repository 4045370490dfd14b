// The pick-up and remark helpers of the playable scene, on a room made in code.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "TestScenes.h"
#include "game/managers/Inventory.h"

namespace {

class HookRoom : public game::PlayableScene {
public:
    HookRoom() { initScene("House01", std::make_shared<eng::MovieClip>(testscenes::roomTimeline(1))); }
    std::string qualifiedName() const override { return "scenes.house::House01"; }

protected:
    void initButtons() override {
        auto& s = game::GameStatus::getInstance();
        pickUp("pickup", game::Flags::isHook, "hook", !s.getBool(game::Flags::isHook));
        remark("btn01", "door_lock");
    }
};

TEST(RoomHelpers, APickUpGoesForGoodAndARemarkSaysItsLine) {
    harness::BootedGame g;
    g.driver.runUntilIdle();
    auto& sm = game::SceneManager::getInstance();
    auto room = std::make_shared<HookRoom>();
    ASSERT_TRUE(sm.switchDirect(room, "", "1"));
    g.driver.runUntilIdle();

    ASSERT_TRUE(g.driver.tapPath("bg/btn01"));
    EXPECT_EQ(g.text().shownText(), g.text().getDiaSubtitle("door_lock"));

    ASSERT_TRUE(g.driver.tapPath("bg/pickup"));
    EXPECT_FALSE(room->getDisplayItem("pickup")->visible());
    EXPECT_TRUE(game::GameStatus::getInstance().getBool(game::Flags::isHook));
    EXPECT_EQ(game::Inventory::getInstance().itemList, std::vector<std::string>{"hook"});
    sm.hideArrows();
    sm.showArrows();  // the item bar closing brings buttons back, never a taken object
    EXPECT_FALSE(room->getDisplayItem("pickup")->visible());

    // The next visit builds the room without it.
    auto again = std::make_shared<HookRoom>();
    ASSERT_TRUE(sm.switchDirect(again, "1", "1"));
    g.driver.runUntilIdle();
    EXPECT_EQ(again->getDisplayItem("pickup"), nullptr);
}

}  // namespace
