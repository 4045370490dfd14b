#include "game/scenes/PlayableScene.h"

#include "engine/services/Trace.h"
#include "game/managers/AnimatedDisplayUtil.h"
#include "game/managers/ItemManager.h"
#include "game/utils/SoundManager.h"

namespace game {

eng::DisplayObject* PlayableScene::initItem(const std::string& name, Handler handler, bool visible, bool remove) {
    eng::DisplayObject* o = getDisplayItem(name);
    if (!o) {
        eng::trace("scene", id(), ": no \"", name, "\" in bg");
        return nullptr;
    }
    if (handler) {
        Registered r;
        r.object = o->weak_from_this().lock();
        r.click = o->addEventListener(eng::events::CLICK, [handler](eng::Event&) { handler(); });
        registeredObject_.push_back(std::move(r));
    }
    o->setVisible(visible);
    if (!visible && remove && o->parent()) o->parent()->removeChild(o);
    return o;
}

bool PlayableScene::newItem(const std::string& key) { return ItemManager::getInstance().newItem(key); }
bool PlayableScene::hasItem(const std::string& key) { return ItemManager::getInstance().hasItem(key); }
void PlayableScene::loadItem() { ItemManager::getInstance().loadItem(); }
void PlayableScene::expand() { ItemManager::getInstance().expand(); }

void PlayableScene::hideArrows() {
    for (auto& r : registeredObject_)
        if (r.object->kind() == eng::DisplayKind::Button) r.object->setVisible(false);
}

void PlayableScene::showArrows() {
    for (auto& r : registeredObject_) {
        if (r.object->kind() != eng::DisplayKind::Button) continue;
        r.object->setVisible(true);
        if (r.object->className() == "NavigateButton") AnimatedDisplayUtil::animatedShow(*r.object);
    }
}

void PlayableScene::removedHandler() {
    registeredObject_.clear();  // every tap handler goes with its registration
    Scene::removedHandler();
}

void PlayableScene::introFinished() {
    Scene::introFinished();
    if (id().find("House") != std::string::npos) SoundManager::getInstance().cross("house");
}

}  // namespace game
