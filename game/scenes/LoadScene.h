#pragma once
// The loader: the first screen after start-up and the screen every restart returns to. The
// player picks Chinese or English here; building it begins a fresh game state.
#include "game/Scene.h"

namespace game {

class LoadScene : public Scene {
public:
    static constexpr SceneId kId = Scenes::LoadScene;
    LoadScene();
    // Builds the loader's clip in the shared library ahead of the first LoadScene. The app
    // calls it on a thread of its own while the window opens, before the frame loop starts and
    // before anything else uses the library (which then belongs to the frame thread).
    static void prepare();
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    // Every way back here starts from a fresh record.
    void accepted() override;
    // The title follows the language chosen at once.
    bool pausesAfterOutro() const override { return false; }

    eng::SimpleButton* cnBtn() const { return cnBtn_; }
    eng::SimpleButton* enBtn() const { return enBtn_; }

protected:
    void initButtons() override;
    void introFinished() override;
    void removedHandler() override;

private:
    void languageChosen(const char* language);
    eng::SimpleButton* cnBtn_ = nullptr;
    eng::SimpleButton* enBtn_ = nullptr;
    eng::Connections buttons_;
};

}  // namespace game
