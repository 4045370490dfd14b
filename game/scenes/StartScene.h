#pragma once
// The title screen: "New Game", "Continue Game", "Hint" (the walkthrough screen), "Game Hint"
// (a hint for the saved game) and, where the platform lets the game quit itself, "Exit Game",
// over the house at dusk. It follows the loader, whose language it
// shows.
#include <memory>

#include "game/Scene.h"
#include "game/managers/HintManager.h"
#include "game/navigation/TextLink.h"

namespace game {

class StartScene : public Scene {
public:
    static constexpr SceneId kId = Scenes::StartScene;
    // The opening letter, which leads to the first room.
    static constexpr SceneId kIntroduction = Scenes::IntroductionMovie;
    static constexpr SceneId kFirstRoom = Rooms::House01;

    StartScene();
    std::string qualifiedName() const override { return kId.qualifiedName(); }

    TextLink* newBtn() const { return newBtn_.get(); }
    TextLink* continueBtn() const { return continueBtn_.get(); }
    TextLink* scoreBtn() const { return scoreBtn_.get(); }
    TextLink* exitBtn() const { return exitBtn_.get(); }
    TextLink* hintBtn() const { return hintBtn_.get(); }
    eng::MovieClip* title() const { return title_; }

protected:
    void initButtons() override;
    void introFinished() override;
    void removedHandler() override;

private:
    std::shared_ptr<TextLink> wrap(const char* clipName, const char* id, const char* labelKey);
    void newGame();
    void continueGame();
    void hint();
    void exitGame();
    // Input back on, after a continuation that could not be made.
    void giveBack();

    eng::MovieClip* title_ = nullptr;
    std::shared_ptr<TextLink> newBtn_, continueBtn_, scoreBtn_, exitBtn_, hintBtn_;
    HintManager hints_;
    eng::Connections buttons_;
};

}  // namespace game
