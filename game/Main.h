#pragma once
// The application root: it wires the game's singletons together, builds the display layers,
// registers the music and puts the loader on the scene layer. Its own sound volume is the
// master volume: the music loops follow it as their parent, and one-shot sounds start at it.
#include <memory>

#include "engine/display/DisplayObject.h"
#include "game/utils/SoundSource.h"

namespace game {
class FindingAid;
}

namespace game {

class Main : public eng::Sprite, public SoundSource {
public:
    Main();
    ~Main() override;

    eng::Sprite* sceneStage() const { return sceneStage_.get(); }
    eng::Shape* sceneMask() const { return sceneMask_.get(); }
    eng::Sprite* itemStage() const { return itemStage_.get(); }
    eng::Sprite* subtitle() const { return subtitle_.get(); }
    // Tab's outlines of what can be tapped (on the stage the root is added to).
    FindingAid* findingAid() const { return findingAid_.get(); }

    // The master volume.
    double soundVolume() const override;
    void setSoundVolume(double v) override;
    std::string soundKind() const override;

private:
    void onAdd();
    void reset();
    void initGame();
    void createSubtitle();
    void createSceneStage();
    void createItemStage();
    void registerSounds();

    std::shared_ptr<eng::Sprite> sceneStage_, itemStage_, subtitle_;
    std::shared_ptr<eng::Shape> sceneMask_, backdrop_;
    std::vector<std::shared_ptr<SoundSource>> music_;
    double volume_ = 1;
    eng::ScopedConnection addedConn_;
    eng::ScopedConnection soundCueConn_;  // the clips' timelines ask for their sounds
    std::unique_ptr<FindingAid> findingAid_;
};

}  // namespace game
