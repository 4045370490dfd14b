/*
 * Builds scenes entirely in code, so that switching tests can count exact frames without any
 * shipped clip. A timeline with labelled intro and outro segments is wrapped in a MovieClip and
 * handed to initScene. The last frame of each segment stops the playhead and dispatches
 * FINISHED_INTRO or FINISHED_OUTRO, which is how a scene reports that a segment is over. The room
 * and the plain screen differ in their labels, numbered or bare, and in that only the room has
 * children to tap.
 */
#pragma once
// Screens made in code for the switching tests: a room with the standard segment layout, its
// "bg" holding arrows and a pick-up, and a plain screen.
#include "engine/display/MovieClip.h"
#include "engine/display/SimpleButton.h"
#include "game/scenes/PlayableScene.h"

namespace testscenes {

// Room clip: frame 1 stops; pair k is INTROk (20k-18 .. 20k-9) and OUTROk (20k-8 .. 20k+1).
inline std::shared_ptr<eng::Timeline> roomTimeline(int pairs, bool withArrows = true) {
    auto t = std::make_shared<eng::Timeline>();
    t->name = "TestRoom";
    // Two pairs give 41 frames: INTRO1 2..11, OUTRO1 12..21, INTRO2 22..31, OUTRO2 32..41. Frame
    // 17 therefore lies in OUTRO1 even with a single pair.
    t->totalFrames = 20 * pairs + 1;
    t->addAction(1, {eng::FrameAction::Stop, {}});
    for (int k = 1; k <= pairs; ++k) {
        t->addLabel("INTRO" + std::to_string(k), 20 * k - 18);
        t->addLabel("OUTRO" + std::to_string(k), 20 * k - 8);
        // The outro begins on the very next frame, so without this stop an intro would run
        // straight on into it.
        t->addAction(20 * k - 9, {eng::FrameAction::Stop, {}});
        t->addAction(20 * k - 9, {eng::FrameAction::Dispatch, "FINISHED_INTRO"});
        t->addAction(20 * k + 1, {eng::FrameAction::Stop, {}});
        t->addAction(20 * k + 1, {eng::FrameAction::Dispatch, "FINISHED_OUTRO"});
    }
    eng::ChildDef bg;
    bg.name = "bg";
    // The flag is captured by value because the timeline keeps this function and may call it after
    // roomTimeline has returned. Each call makes new objects, so clips do not share buttons.
    bg.create = [withArrows] {
        auto c = std::make_shared<eng::MovieClip>();
        auto art = std::make_shared<eng::Shape>();
        art->graphics().fillRect(0, 0, 600, 400, 0x445566);
        c->addChild(art);
        if (withArrows) {
            for (auto [name, x] : {std::pair{"btn01", 20.0}, std::pair{"btn02", 520.0}}) {
                auto b = std::make_shared<eng::SimpleButton>();
                b->setName(name);
                b->setClassName("NavigateButton");
                auto up = std::make_shared<eng::Shape>();
                up->graphics().fillRect(0, 0, 60, 60, 0xffffff);
                b->setUpState(up);
                b->setPosition(x, 170);
                c->addChild(b);
            }
        }
        // A clip and not a button, so that tests can tell hiding the arrows from hiding everything
        // that can be tapped.
        auto pick = std::make_shared<eng::MovieClip>();
        pick->setName("pickup");
        pick->graphics().fillRect(0, 0, 40, 40, 0xaa8800);
        pick->setPosition(280, 300);
        c->addChild(pick);
        return c;
    };
    t->children.push_back(bg);
    return t;
}

class TestRoom : public game::PlayableScene {
public:
    explicit TestRoom(std::string name, int pairs = 2, bool pickupShown = true)
        : PlayableScene(), pickupShown_(pickupShown) {
        // pickupShown_ is already set here, so initButtons can read it even if it is called from
        // within initScene.
        initScene(name, std::make_shared<eng::MovieClip>(roomTimeline(pairs)));
    }
    std::string qualifiedName() const override { return "scenes.house::" + id(); }
    int exitTaps = 0, pickupTaps = 0;

protected:
    void initButtons() override {
        // Both arrows only raise the same counter. No tap starts a switch, so the tests decide
        // when one happens.
        initItem("btn01", [this] { ++exitTaps; });
        initItem("btn02", [this] { ++exitTaps; });
        initItem("pickup", [this] { ++pickupTaps; }, pickupShown_);
    }

private:
    bool pickupShown_;
};

// A screen whose clip has plain INTRO and OUTRO segments of five frames.
class TestScreen : public game::Scene {
public:
    // The intro covers frames 2..6 and the outro 7..11. The labels carry no number, so the tests
    // leave this screen with an empty outro id.
    explicit TestScreen(std::string name, bool pausesAfterOutro = true) : Scene(), pauses_(pausesAfterOutro) {
        auto t = std::make_shared<eng::Timeline>();
        t->name = name;
        t->totalFrames = 11;
        t->addAction(1, {eng::FrameAction::Stop, {}});
        t->addLabel("INTRO", 2);
        t->addAction(6, {eng::FrameAction::Stop, {}});
        t->addAction(6, {eng::FrameAction::Dispatch, "FINISHED_INTRO"});
        t->addLabel("OUTRO", 7);
        t->addAction(11, {eng::FrameAction::Stop, {}});
        t->addAction(11, {eng::FrameAction::Dispatch, "FINISHED_OUTRO"});
        initScene(name, std::make_shared<eng::MovieClip>(t));
    }
    std::string qualifiedName() const override { return "movies::" + id(); }
    bool pausesAfterOutro() const override { return pauses_; }

private:
    bool pauses_;
};

}  // namespace testscenes
