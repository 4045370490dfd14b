#pragma once
// A screen of the game: it owns one authored clip and drives it through intro and outro
// segments that the clip announces with "FINISHED_INTRO" and "FINISHED_OUTRO".
#include <memory>
#include <string>

#include "engine/display/MovieClip.h"
#include "engine/display/SimpleButton.h"
#include "game/managers/SceneIds.h"

namespace game {

class Scene : public eng::Sprite {
public:
    explicit Scene(std::string roomId = {});
    ~Scene() override;

    const std::string& id() const { return id_; }
    const std::string& roomId() const { return roomId_; }
    const eng::MovieClipPtr& mainMovie() const { return mainMovie_; }
    // The class's name with its folder ("scenes::LoadScene"), recorded so that a saved game
    // can build the same screen again.
    virtual std::string qualifiedName() const = 0;

    // What entering this scene does to the game's state: the scene manager calls it once it has
    // accepted the switch to it (and the game's root for the loader it places directly), never
    // for a scene whose switch was refused. Records the entry argument; screens add theirs.
    virtual void accepted();

    virtual void playIntro(const std::string& inId = {});
    virtual void playOutro(const std::string& outId = {});

    // Children of the main clip, and of its "bg" child; absent when there is none.
    eng::SimpleButton* getBtn(const std::string& name) const;
    eng::MovieClip* getClip(const std::string& name) const;
    eng::DisplayObject* getDisplayItem(const std::string& name) const;
    eng::SimpleButton* getItemBtn(const std::string& name) const;
    eng::MovieClip* getItem(const std::string& name) const;

    // What the scene manager and the saves ask of a screen, answered by the screen itself.
    // Keeps the item bar on screen while it is shown (locked until its intro ends).
    virtual bool keepsItemBar() const { return false; }
    // Its time counts as play time in the save.
    virtual bool countsPlayTime() const { return false; }
    // The next screen comes in a moment after its outro ends, not at once.
    virtual bool pausesAfterOutro() const { return true; }
    // The music it crosses to once its intro has played; empty: the music goes on as it is.
    virtual std::string musicAfterIntro() const { return {}; }

    // Called by the scene manager around a change, and by the item bar around its overlay.
    virtual void hideArrows() {}
    virtual void showArrows() {}

protected:
    // Every concrete screen calls it once from its constructor.
    void initScene(const std::string& id, eng::MovieClipPtr clip);
    virtual void initButtons() {}
    virtual void addedHandler();
    virtual void removedHandler();
    virtual void introFinished();
    virtual void outroFinished();

    std::string id_;
    std::string roomId_;
    eng::MovieClipPtr mainMovie_;
    bool used_ = false;  // has been on the stage: a scene object serves one visit

private:
    eng::ScopedConnection addedConn_, removedConn_, introConn_, outroConn_;
};

using ScenePtr = std::shared_ptr<Scene>;

}  // namespace game
