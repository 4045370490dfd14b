// Every registered scene, built by its name and brought on the stage by each entrance the
// house sends into it, asks for nothing its clip lacks.
#include <gtest/gtest.h>

#include "HouseHarness.h"
#include "game/movies/house/StoryCutscenes.h"

namespace {

TEST(SceneRegistry, EveryRegisteredSceneBuildsAndEntersWithoutAMissingChildOrLabel) {
    house::House h;
    std::map<std::string, std::set<std::string>> entrances;  // scene -> the intro ids it is entered by
    for (auto& r : house::exitTable()) entrances["scenes.house::" + r.to].insert(r.in);
    entrances["scenes.house::House01"].insert("");  // a new game
    auto& registry = game::SceneRegistry::getInstance();
    // What is registered is exactly what the id lists name, no more and no less.
    const auto names = registry.names();
    std::set<std::string> listed, registered(names.begin(), names.end());
    for (game::SceneId id : game::Rooms::all) listed.insert(id.qualifiedName());
    for (game::SceneId id : game::Scenes::all) listed.insert(id.qualifiedName());
    ASSERT_EQ(registered, listed);
    for (auto& name : registry.names()) {
        SCOPED_TRACE(name);
        auto ids = entrances.count(name) ? entrances[name] : std::set<std::string>{""};
        for (auto& in : ids) {
            house::TraceCapture traces;
            auto scene = registry.create(name, "");
            ASSERT_TRUE(scene);
            EXPECT_EQ(scene->qualifiedName(), name);
            ASSERT_TRUE(h.manager().switchDirect(scene, "", in));
            h.driver.runUntilIdle();
            if (name.rfind("movies.", 0) != 0) {  // a cutscene plays on into the scene after it
                EXPECT_TRUE(scene->stage());
                EXPECT_TRUE(scene->mouseChildren()) << "not at rest after intro \"" << in << "\"";
            }
            std::string missing;
            for (auto& l : traces.lines)
                if (l.find("[scene]") != std::string::npos || l.find("[clip]") != std::string::npos ||
                    l.find("[content]") != std::string::npos)
                    missing += l + "\n";
            EXPECT_TRUE(missing.empty()) << "entered by \"" << in << "\":\n" << missing;
        }
    }
    EXPECT_FALSE(registry.create("scenes.house::no room"));
}

// Every id of the cutscene list has exactly one row in the cutscene table, and every row names
// a listed id and a scene to go on to.
TEST(SceneRegistry, TheCutsceneTableAndTheCutsceneListAgree) {
    std::vector<std::string> listed, rows;
#define DH_NAME(Movie) listed.push_back(#Movie);
    DH_STORY_CUTSCENES(DH_NAME)
#undef DH_NAME
    for (auto& row : game::storyCutscenes()) {
        rows.push_back(std::string(row.id.name));
        EXPECT_TRUE(row.to) << row.id.name;
    }
    std::sort(listed.begin(), listed.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, listed);
}

// What the scene manager asks of each screen: the rooms keep the item bar, count play time and
// bring the house's music; the loader and the opening letter hand over without a pause.
TEST(SceneRegistry, EveryScreenStatesItsOwnPolicy) {
    house::House h;
    struct Policy {
        bool bar, time, pauses;
        std::string music;
        bool operator==(const Policy&) const = default;
    };
    auto& registry = game::SceneRegistry::getInstance();
    for (auto& name : registry.names()) {
        auto id = game::sceneNamed(name);
        ASSERT_TRUE(id) << name;
        Policy expected{false, false, true, ""};
        if (game::isHouseRoom(*id)) expected = {true, true, true, "house"};
        if (*id == game::Scenes::LoadScene || *id == game::Scenes::IntroductionMovie) expected.pauses = false;
        auto s = registry.create(name, "");
        ASSERT_TRUE(s) << name;
        Policy got{s->keepsItemBar(), s->countsPlayTime(), s->pausesAfterOutro(), s->musicAfterIntro()};
        EXPECT_TRUE(got == expected) << name;
    }
}

// A restart leaves a room by the empty outro id, which no room clip has: frame 17 must lie in
// the first outro of every room clip, whether shipped or standing in.
TEST(SceneRegistry, FrameSeventeenOfEveryRoomClipLiesInItsFirstOutro) {
    house::loadRoomStandIns();
    for (auto& [room, layout] : house::roomLayouts()) {
        auto clip = eng::ClipLibrary::shared().createClip("Asset" + room);
        std::string label, firstOutro;
        int firstOutroFrame = 1 << 30;
        for (auto& [name, frame] : clip->labels()) {
            if (frame <= 17) label = name;
            if (name.rfind("OUTRO", 0) == 0 && frame < firstOutroFrame) firstOutro = name, firstOutroFrame = frame;
        }
        EXPECT_EQ(label, firstOutro) << room;
    }
}

}  // namespace
