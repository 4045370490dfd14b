// The rooms' art in a window-sized picture while the player walks: each room's backdrop is made
// ahead, off the frame, while the room before it rests (the rooms behind its exits) or plays its
// outro; the raster cache keeps the room shown, the room just left and the item bar, and lets
// the loader's picture go for the rooms the player can reach.
#include <gtest/gtest.h>

#include "HouseHarness.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "game/managers/Inventory.h"

#include <cairo.h>
#include <cstdlib>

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
    // What is asked for, not what a tight budget lets in: room for all of it.
    drawn.cache().setBudgetBytes(size_t(48) << 20);
    // After the attack, the way on from House19 plays the dead man's cutscene.
    h.set("isAttacked");
    ASSERT_TRUE(h.enter("House19", "1"));
    h.driver.runUntilIdle();
    drawn.cache().finishPrepared();
    EXPECT_TRUE(drawn.madeAhead("movies/deadman/scene.svg#body")) << "the cutscene behind the door";

    ASSERT_TRUE(h.tap("btn02"));
    constexpr const char* kHall20 = "house20/room.svg#key";  // only House20 shows it
    // Frame by frame, with the worker keeping up with the frames as it does in the window.
    auto frame = [&] {
        h.driver.frame();
        drawn.cache().finishPrepared();
    };
    for (int i = 0; i < 40 && h.current() == "DeadManMovie"; ++i) frame();
    ASSERT_EQ(h.current(), "DeadManMovie");
    EXPECT_TRUE(drawn.madeAhead(kHall20)) << "the room the cutscene leads to, while it plays";
    for (int i = 0; i < 24 * 10 && h.current() == "DeadManMovie"; ++i) frame();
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

// The window draws again only what changed since its last picture. Through a cutscene where
// the dog moves over a still yard and one where the camera moves everything, and the room
// after, every picture is the one a drawing of the whole stage makes (by a renderer that draws
// the same frames, so that it draws moving art as moving too), to the rounding of a blend.
TEST(RoomArt, PicturesDrawnByWhatChangedAreThePicturesOfTheWholeStage) {
    house::House h;
    Drawn drawn(h.driver.stage());
    eng::CairoRenderer whole(1200, 800);
    cairo_surface_t* all = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 800);
    uint64_t drawings = drawn.renderer.renders();
    // After each frame that drew: the rows of pixels where the two pictures differ.
    auto differing = [&] {
        if (drawn.renderer.renders() == drawings) return 0L;
        drawings = drawn.renderer.renders();
        whole.renderTo(all, h.driver.stage());
        cairo_surface_t* part = drawn.renderer.cairo().surface();
        cairo_surface_flush(part);
        const int stride = cairo_image_surface_get_stride(all);
        // Drawn within a clip, cairo rounds some blends one step the other way: a pixel counts
        // as different from two steps on.
        long off = 0;
        const unsigned char *a = cairo_image_surface_get_data(all), *b = cairo_image_surface_get_data(part);
        for (int y = 0; y < 800; ++y) {
            const unsigned char *ra = a + size_t(y) * stride, *rb = b + size_t(y) * stride;
            bool rowOff = false;
            for (int i = 0; i < 1200 * 4 && !rowOff; ++i) rowOff = std::abs(int(ra[i]) - int(rb[i])) > 2;
            off += rowOff;
        }
        return off;
    };
    h.set("isDogOut");
    game::Inventory::getInstance().addItem("meat_plate_wine");
    ASSERT_TRUE(h.enter("House13", "1"));
    for (const char* cutscene : {"movies.house::DogDrunkMovie", "movies.house::DeadManMovie"}) {
        SCOPED_TRACE(cutscene);
        ASSERT_TRUE(h.manager().switchDirect(game::SceneRegistry::getInstance().create(cutscene), "", ""));
        long rowsOff = 0, partial = 0;
        for (int i = 0; i < 150 && h.current() != "House13" && h.current() != "House20"; ++i) {
            h.driver.frame();
            long off = differing();
            if (i > 0) rowsOff += off;  // the first drawing of both: the moving art is new to one
            partial += drawn.renderer.cairo().changedArea().width < 1200;
        }
        EXPECT_EQ(rowsOff, 0) << "rows of pixels that differ, summed over the frames";
        if (std::string(cutscene).find("DogDrunk") != std::string::npos) {
            EXPECT_GT(partial, 20) << "the dog moves over a still yard: most pictures are drawn in part";
        }
        for (int i = 0; i < 60; ++i) {
            h.driver.frame();
            EXPECT_EQ(differing(), 0) << "the room after it, frame " << i;
        }
    }
    cairo_surface_destroy(all);
}

}  // namespace
