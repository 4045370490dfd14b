// The rooms' art in a window-sized picture while the player walks: each room's backdrop is made
// ahead, off the frame, while the room before it rests (the rooms behind its exits) or plays its
// outro; the raster cache keeps the room shown, the room just left and the item bar, and lets
// the loader's picture go for the rooms the player can reach.
#include <gtest/gtest.h>

#include "HouseHarness.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "game/managers/Inventory.h"

namespace {

struct Drawn {
    eng::Stage& stage;
    eng::HeadlessRenderer renderer{1200, 800};  // the window's picture
    explicit Drawn(eng::Stage& s) : stage(s) {
        stage.setRenderer(&renderer);
        stage.markDirty();
    }
    ~Drawn() { stage.setRenderer(nullptr); }
    eng::ArtCache& cache() { return renderer.cairo().artCache(); }
    // Held, and made ahead rather than by a frame that showed it.
    bool madeAhead(const std::string& art) {
        bool whileDrawing = true;
        return cache().holds(art, &whileDrawing) && !whileDrawing;
    }
};

constexpr const char* kLoader = "loader/house-dusk.svg";
constexpr const char* kYard = "house12/room.svg#backdrop";
constexpr const char* kPorch = "house11/room.svg#backdrop";

TEST(RoomArt, TheCacheKeepsTheRoomShownAndTheRoomJustLeftAndLetsTheLoaderGo) {
    house::House h;
    Drawn drawn(h.driver.stage());
    h.driver.frame();
    ASSERT_TRUE(drawn.cache().holds(kLoader)) << "the loader is on the screen";

    ASSERT_TRUE(h.enter("House12", "1"));
    EXPECT_TRUE(drawn.madeAhead(kYard));
    // At rest in the yard, the porch behind its exit is made before any tap; the loader, which
    // no tap leads back to, makes the room for it.
    h.driver.runUntilIdle();
    drawn.cache().finishPrepared();
    EXPECT_TRUE(drawn.madeAhead(kPorch)) << "the room behind the yard's exit";
    EXPECT_FALSE(drawn.cache().holds(kLoader));

    // Out through the yard's exit, by a tap: the porch comes in, made ahead.
    ASSERT_TRUE(h.tap("btn01"));
    EXPECT_EQ(h.current(), "House11");
    h.driver.runUntilIdle();
    EXPECT_TRUE(drawn.madeAhead(kPorch));
    EXPECT_TRUE(drawn.madeAhead(kYard)) << "the room just left";
    EXPECT_TRUE(drawn.cache().holds("ui/item-bag.svg")) << "the item bar";

    // And back: the yard comes in from the raster it kept, the porch stays.
    uint64_t rasters = drawn.cache().rasterisedWhileDrawing();
    ASSERT_TRUE(h.tap("btn02"));
    EXPECT_EQ(h.current(), "House12");
    h.driver.runUntilIdle();
    EXPECT_TRUE(drawn.madeAhead(kYard));
    EXPECT_TRUE(drawn.madeAhead(kPorch));
    EXPECT_EQ(drawn.cache().rasterisedWhileDrawing(), rasters) << "nothing of either room is made again";
    EXPECT_LE(drawn.cache().bytes(), drawn.cache().budgetBytes());
}

// Before a cutscene and while it plays: the room at rest gets ready the cutscene its door or a
// held item's use starts, and the cutscene, once on, the room it leads to, so that neither the
// tap nor the cutscene's end waits for art.
TEST(RoomArt, ACutsceneIsMadeAheadByTheRoomThatStartsItAndMakesAheadTheRoomItLeadsTo) {
    house::House h;
    Drawn drawn(h.driver.stage());
    // After the attack, the way on from House19 plays the dead man's cutscene.
    h.set("isAttacked");
    ASSERT_TRUE(h.enter("House19", "1"));
    h.driver.runUntilIdle();
    drawn.cache().finishPrepared();
    EXPECT_TRUE(drawn.madeAhead("movies/deadman/scene.svg#body")) << "the cutscene behind the door";

    ASSERT_TRUE(h.tap("btn02"));
    constexpr const char* kHall20 = "house20/room.svg#key";  // only House20 shows it
    for (int i = 0; i < 40 && h.current() == "DeadManMovie"; ++i) h.driver.frame();
    ASSERT_EQ(h.current(), "DeadManMovie");
    drawn.cache().finishPrepared();
    EXPECT_TRUE(drawn.madeAhead(kHall20)) << "the room the cutscene leads to, while it plays";
    h.driver.runUntilIdle();
    EXPECT_EQ(h.current(), "House20");
    EXPECT_TRUE(drawn.madeAhead(kHall20));
    EXPECT_LE(drawn.cache().bytes(), drawn.cache().budgetBytes());

    // In the yard with the drugged meat in hand its use is the next step, and the dog's
    // cutscene is made ahead; without it, nothing of that cutscene is.
    h.set("isDogOut");
    ASSERT_TRUE(h.enter("House13", "1"));
    h.driver.runUntilIdle();
    drawn.cache().finishPrepared();
    constexpr const char* kDogEats = "movies/dogdrunk/scene.svg#dogEat1";
    EXPECT_FALSE(drawn.cache().holds(kDogEats));
    game::Inventory::getInstance().addItem("meat_plate_wine");
    ASSERT_TRUE(h.enter("House13", "1"));
    h.driver.runUntilIdle();
    drawn.cache().finishPrepared();
    EXPECT_TRUE(drawn.madeAhead(kDogEats)) << "the cutscene the item's use plays";
}

}  // namespace
