// Fetching art ahead into the raster cache: it fills only the room the cache can spare, never
// pushes out what is on the screen or prepared to be shown, nor what the same round fetched,
// and gives way to the next round.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backends/cairo/ArtCache.h"

namespace {

// A 100 × 100 square: 40,000 bytes at scale 1.
std::shared_ptr<const eng::ArtSource> square(const std::string& key) {
    auto a = std::make_shared<eng::ArtSource>();
    a->key = key;
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
             "<rect width='100' height='100' fill='#336699'/></svg>";
    a->width = a->height = 100;
    return a;
}

constexpr size_t kSquare = 100 * 100 * 4;

TEST(ArtPrefetch, FillsOnlyWhatTheBudgetSparesAndGivesWayToTheNextRound) {
    eng::ArtCache cache;
    cache.setBudgetBytes(3 * kSquare);
    auto shown = square("shown"), coming = square("coming");
    double sx = 1, sy = 1;
    ASSERT_NE(cache.surface(*shown, sx, sy), nullptr);  // on the screen
    EXPECT_EQ(cache.prepare(coming, 1, 1), kSquare);     // on its way to the screen
    cache.finishPrepared();

    // One square of room is left: the first likely one takes it, the second is refused, since
    // nothing shown or on its way may go for it.
    cache.beginPrefetch();
    auto a = square("a"), b = square("b");
    EXPECT_EQ(cache.prefetch(a, 1, 1), kSquare);
    EXPECT_EQ(cache.prefetch(b, 1, 1), 0u);
    cache.finishPrepared();
    cache.endFrame();
    EXPECT_LE(cache.bytes(), cache.budgetBytes());
    EXPECT_TRUE(cache.holds("a"));

    // The coming screen is shown; the next round wants only b, and a makes room for it. The
    // screen left (drawn two frames ago) may go too, but only as needed.
    sx = sy = 1;
    ASSERT_NE(cache.surface(*coming, sx, sy), nullptr);
    cache.endFrame();
    cache.endFrame();
    cache.beginPrefetch();
    EXPECT_EQ(cache.prefetch(b, 1, 1), kSquare);
    cache.finishPrepared();
    EXPECT_TRUE(cache.holds("b"));
    EXPECT_TRUE(cache.holds("coming"));
    EXPECT_EQ(cache.holds("a") + cache.holds("shown"), 1) << "one square made room";
    EXPECT_LE(cache.bytes(), cache.budgetBytes());

    // Claimed in a round, held art is spared by what the round fetches next.
    cache.beginPrefetch();
    EXPECT_EQ(cache.prefetch(b, 1, 1, false), 0u);
    EXPECT_EQ(cache.prefetch(square("c"), 1, 1), kSquare);
    cache.finishPrepared();
    EXPECT_TRUE(cache.holds("b"));
    EXPECT_TRUE(cache.holds("c"));
}

TEST(ArtPrefetch, ArtFetchedAheadAndThenPreparedWaitsForItsShowing) {
    eng::ArtCache cache;
    cache.setBudgetBytes(2 * kSquare);
    auto a = square("a"), b = square("b");
    cache.beginPrefetch();
    ASSERT_EQ(cache.prefetch(a, 1, 1), kSquare);
    cache.beginPreparation();
    EXPECT_EQ(cache.prepare(a, 1, 1), 0u);  // under way already: not made twice
    cache.finishPrepared();
    // A later round of fetching may not push it out before it is shown.
    cache.beginPrefetch();
    EXPECT_EQ(cache.prefetch(b, 1, 1), kSquare);
    EXPECT_EQ(cache.prefetch(square("c"), 1, 1), 0u);
    cache.finishPrepared();
    EXPECT_TRUE(cache.holds("a"));
    double sx = 1, sy = 1;
    uint64_t made = cache.rasterisations();
    ASSERT_NE(cache.surface(*a, sx, sy), nullptr);
    EXPECT_EQ(cache.rasterisations(), made);
}

}  // namespace
