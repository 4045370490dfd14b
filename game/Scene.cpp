/*
 * Runs one screen's visit to the stage, from its clip's entrance to its removal. initScene takes
 * the clip and listens for its two end-of-segment events; playIntro and playOutro switch input off
 * and send the clip to a label, and the clip's own frames then lead to introFinished or
 * outroFinished, which pass the news on as SCENE_IN and SCENE_OUT. With no clip or no fitting
 * segment the finishing handler is called directly, so whoever waits for those events is not left
 * hanging. Leaving the stage drops the clip, after which the lookups return null.
 */
#include "game/Scene.h"

#include "engine/services/Trace.h"
#include "game/content/ClipRules.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/GameStatus.h"

namespace game {

Scene::Scene(std::string roomId) : roomId_(std::move(roomId)) {
    addedConn_ = addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
        if (e.target == this) addedHandler();
    });
}

Scene::~Scene() = default;

void Scene::accepted() { GameStatus::getInstance().set(Flags::currentSceneRoomId, roomId_); }

void Scene::addedHandler() {
    // With this connection gone, a second arrival on the stage does not set up the removal
    // listener again.
    addedConn_.disconnect();
    used_ = true;
    removedConn_ = addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        if (e.target == this) removedHandler();
    });
}

void Scene::removedHandler() {
    removedConn_.disconnect();
    introConn_.disconnect();
    outroConn_.disconnect();
    if (mainMovie_) {
        removeChild(mainMovie_.get());
        mainMovie_.reset();
    }
}

void Scene::initScene(const std::string& id, eng::MovieClipPtr clip) {
    id_ = id;
    mainMovie_ = std::move(clip);
    // An empty clip stands in for a null one, so the listeners and addChild below need no null
    // check.
    if (!mainMovie_) mainMovie_ = std::make_shared<eng::MovieClip>();
    introConn_ = mainMovie_->addEventListener(clips::kFinishedIntro, [this](eng::Event& e) {
        // The target test ignores an event of the same name that comes from a clip nested inside
        // the main one.
        if (e.target == mainMovie_.get()) introFinished();
    });
    outroConn_ = mainMovie_->addEventListener(clips::kFinishedOutro, [this](eng::Event& e) {
        if (e.target == mainMovie_.get()) outroFinished();
    });
    addChild(mainMovie_);
    // Comes last so that an override can already find its buttons through getBtn. During
    // construction the call reaches the version of the class whose constructor is running, not
    // that of a class derived further.
    initButtons();
}

void Scene::playIntro(const std::string& inId) {
    if (!mainMovie_) {
        // A scene object used a second time: its clip went when it left. It comes in at rest.
        eng::trace("scene", id_, " has no clip (was it shown before?); it comes in without an intro");
        introFinished();
        return;
    }
    setMouseChildren(false);
    std::string label = clips::kIntro + inId;
    if (!mainMovie_->hasLabel(label)) {
        // A clip without this entrance: the scene is shown at rest rather than left inert.
        eng::trace("scene", id_, " has no intro \"", label, "\"; it comes in without one");
        introFinished();
        return;
    }
    mainMovie_->gotoAndPlay(label);
}

void Scene::playOutro(const std::string& outId) {
    if (!mainMovie_) {
        eng::trace("scene", id_, " has no clip to leave by; it is done at once");
        outroFinished();
        return;
    }
    // Input stays off once the outro is over: unlike introFinished, outroFinished does not give it
    // back.
    setMouseChildren(false);
    std::string label = clips::kOutro + outId;
    if (mainMovie_->hasLabel(label)) {
        mainMovie_->gotoAndPlay(label);
        return;
    }
    // Every room's frame 17 lies inside its first outro. A screen whose frame 17 is elsewhere
    // (the loader's lies in its intro, which would report the intro's end and never the
    // outro's) leaves by its first outro instead, or at once when it has none.
    const int restart = clips::kRestartOutroFrame;
    std::string at17, firstOutro;
    int at17Frame = 0, firstOutroFrame = 0;
    // at17 becomes the last label at or before frame 17, the segment that frame belongs to. With
    // INTRO at 2 and OUTRO at 12 it is OUTRO, and the clip plays on from 17; with OUTRO at 30 it
    // is INTRO, so the clip goes to frame 30 instead.
    for (auto& [name, frame] : mainMovie_->labels()) {
        if (frame <= restart && frame >= at17Frame) at17 = name, at17Frame = frame;
        if (name.rfind(clips::kOutro, 0) == 0 && (firstOutro.empty() || frame < firstOutroFrame))
            firstOutro = name, firstOutroFrame = frame;
    }
    if (at17.rfind(clips::kOutro, 0) == 0 && mainMovie_->totalFrames() >= restart) {
        mainMovie_->gotoAndPlay(restart);
    } else if (!firstOutro.empty()) {
        eng::trace("scene", id_, " has no \"", label, "\" and its frame 17 is not in an outro; it leaves by \"",
                   firstOutro, "\"");
        mainMovie_->gotoAndPlay(firstOutro);
    } else {
        eng::trace("scene", id_, " has no outro at all; it is done at once");
        outroFinished();
    }
}

void Scene::introFinished() {
    VelmontEvent e(VelmontEvent::SCENE_IN);
    dispatchEvent(e);
    setMouseChildren(true);
}

void Scene::outroFinished() {
    VelmontEvent e(VelmontEvent::SCENE_OUT);
    dispatchEvent(e);
}

eng::SimpleButton* Scene::getBtn(const std::string& name) const {
    return mainMovie_ ? dynamic_cast<eng::SimpleButton*>(mainMovie_->getChildByName(name)) : nullptr;
}

eng::MovieClip* Scene::getClip(const std::string& name) const {
    return mainMovie_ ? dynamic_cast<eng::MovieClip*>(mainMovie_->getChildByName(name)) : nullptr;
}

eng::DisplayObject* Scene::getDisplayItem(const std::string& name) const {
    auto bg = mainMovie_ ? mainMovie_->getChildByName("bg") : nullptr;
    auto c = bg ? bg->asContainer() : nullptr;
    return c ? c->getChildByName(name) : nullptr;
}

eng::SimpleButton* Scene::getItemBtn(const std::string& name) const {
    return dynamic_cast<eng::SimpleButton*>(getDisplayItem(name));
}

eng::MovieClip* Scene::getItem(const std::string& name) const {
    return dynamic_cast<eng::MovieClip*>(getDisplayItem(name));
}

}  // namespace game
