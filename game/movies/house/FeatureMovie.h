#pragma once
// The walkthrough screen, after the credits and behind the title's "Hint": the first steps of
// the game, the game's own page for this platform, three pages about the game, and "Back" to
// the loader. Its clip stops on its last body frame and the screen stays until "Back"; the
// pages open in the system's browser and the game stays where it is.
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "game/Scene.h"

namespace game {

class TextLink;

// The cutscene base this screen stands on.
using FeatureMovieBase = Scene;

class FeatureMovie : public FeatureMovieBase {
public:
    static constexpr SceneId kId = Scenes::FeatureMovie;
    static constexpr const char* kMovieId = "feature";
    FeatureMovie();
    ~FeatureMovie() override;
    std::string qualifiedName() const override { return kId.qualifiedName(); }
    void playIntro(const std::string& inId = {}) override;

    // The page each control opens in this build.
    static std::string pageOf(const std::string& control);
    // The game's own page for a platform constant.
    static std::string storePageFor(const std::string& os);
    TextLink* backLink() const { return backLink_.get(); }

protected:
    void initButtons() override;
    void removedHandler() override;

private:
    void open(const std::string& control);
    void back();

    std::shared_ptr<TextLink> backLink_;
    eng::Connections links_;
};

}  // namespace game
