// Tab's finding aid in the whole game, through the script's key steps: while Tab is held the
// outlines are exactly the objects a tap reaches, they follow the screen, they take no taps,
// and letting go leaves the picture as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/GameSteps.h"
#include "engine/backends/cairo/CairoRenderer.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "game/GameHarness.h"
#include "game/scenes/PlayableScene.h"
#include "game/utils/FindingAid.h"

namespace {

struct AidGame : ::testing::Test {
    harness::BootedGame g;
    eng::ScriptRunner run{g.driver};
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dh-aid-" + std::to_string(::getpid()));
    AidGame() {
        eng::installPangoMeasurer();  // text as the screenshots draw it
        app::addGameSteps(run, g.driver, dir.string());
        std::filesystem::create_directories(dir);
    }
    ~AidGame() override { std::filesystem::remove_all(dir); }
    void step(const std::string& line) {
        std::ostringstream out;
        ASSERT_TRUE(run.runLine(line, out)) << line << ": " << out.str();
    }
    game::FindingAid& aid() { return *g.main->findingAid(); }
    std::set<eng::DisplayObject*> outlined() {
        std::set<eng::DisplayObject*> s;
        for (auto& t : aid().outlined()) s.insert(t.object);
        return s;
    }
    // What a player of the room can tap: its hotspots that are shown, and the item bar's two
    // buttons.
    std::set<eng::DisplayObject*> roomTappables() {
        std::set<eng::DisplayObject*> s;
        auto room = std::dynamic_pointer_cast<game::PlayableScene>(game::SceneManager::getInstance().inScene());
        if (!room) return s;
        for (auto& r : room->registeredObject())
            if (r.object->parent() && r.object->visible()) s.insert(r.object.get());
        s.insert(game::ItemManager::getInstance().itemButton());
        s.insert(game::ItemManager::getInstance().restartButton());
        return s;
    }
    std::string picture(const std::string& name) {
        auto path = dir / (name + ".png");
        EXPECT_TRUE(eng::renderStageToPng(g.driver.stage(), path.string(), 600, 400));
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(AidGame, OutlinesExactlyTheTappableObjectsOfTheRoomWhileTabIsHeld) {
    step("idle");
    step("tap enBtn");
    step("idle");
    step("tap newbtn");  // the title, then the letter, then the house
    step("idle");
    step("tap skipBtn");
    step("idle");
    step("scene House01");
    std::string before = picture("before");
    ASSERT_EQ(aid().overlay()->stage(), nullptr) << "nothing of the aid without Tab";

    step("keydown tab");
    ASSERT_TRUE(aid().held());
    std::set<eng::DisplayObject*> expected = roomTappables();
    ASSERT_GE(expected.size(), 4u);
    EXPECT_EQ(outlined(), expected);
    for (auto& t : aid().outlined()) {
        EXPECT_FALSE(t.bounds.empty()) << t.object->name();
        // The layer above everything takes no taps: the object's own centre still reaches it.
        eng::Point p;
        EXPECT_TRUE(eng::pointerReaches(g.driver.stage(), *t.object, p)) << t.object->name();
    }
    EXPECT_EQ(g.driver.stage().getChildAt(g.driver.stage().numChildren() - 1), aid().overlay());
    EXPECT_NE(picture("held"), before);

    // A hotspot that goes away loses its outline with the next frame.
    auto room = std::dynamic_pointer_cast<game::PlayableScene>(game::SceneManager::getInstance().inScene());
    ASSERT_TRUE(room);
    eng::DisplayObject* gone = room->registeredObject().front().object.get();
    gone->setVisible(false);
    step("frames 1");
    EXPECT_EQ(outlined().count(gone), 0u);
    EXPECT_EQ(outlined(), roomTappables());
    gone->setVisible(true);

    step("keyup tab");
    EXPECT_FALSE(aid().held());
    EXPECT_EQ(aid().overlay()->stage(), nullptr);
    EXPECT_TRUE(aid().outlined().empty());
    EXPECT_EQ(picture("released"), before);
}

TEST_F(AidGame, FollowsTheScreenThatComesAndGoesWithTheFocus) {
    step("idle");
    step("tap enBtn");
    step("idle");
    step("tap newbtn");  // the title, then the letter, then the house
    step("idle");
    step("tap skipBtn");
    step("idle");
    step("keydown tab");
    std::set<eng::DisplayObject*> first = outlined();
    // Held through a change of room: the new room's objects, none of the old one's (kept
    // alive here, so that no new object takes an old one's address).
    auto room = std::dynamic_pointer_cast<game::PlayableScene>(game::SceneManager::getInstance().inScene());
    ASSERT_TRUE(room);
    std::string exit;
    for (auto& r : room->registeredObject())
        if (r.object->name().rfind("btn", 0) == 0 && r.object->visible()) exit = r.object->name();
    ASSERT_FALSE(exit.empty());
    step("tap bg/" + exit);
    step("idle");
    ASSERT_NE(game::SceneManager::getInstance().currentSceneId().value_or(""), "House01");
    EXPECT_EQ(outlined(), roomTappables());
    for (auto* o : outlined())
        if (o != game::ItemManager::getInstance().itemButton() && o != game::ItemManager::getInstance().restartButton()) {
            EXPECT_EQ(first.count(o), 0u) << o->name();
        }
    // The window losing the focus lets go of Tab (its release goes to another window).
    step("deactivate");
    EXPECT_FALSE(aid().held());
    EXPECT_EQ(aid().overlay()->stage(), nullptr);
}

}  // namespace
