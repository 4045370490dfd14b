/*
 * Turns named objects of a room's clip into hotspots. The helpers for exits, doors, pick-ups and
 * remarks wrap their action in a handler and pass it to initItem, which keeps object and click
 * connection together in one list. A tap runs the handler, which reads the progress flags at that
 * moment and may leave through the scene registry and the scene manager. The same list lets the
 * arrows be hidden and shown, and clearing it on removal disconnects the handlers.
 */
#include "game/scenes/PlayableScene.h"

#include "engine/services/Trace.h"
#include "game/managers/AnimatedDisplayUtil.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"

#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/utils/SoundManager.h"
#include "game/utils/Effects.h"

namespace game {

eng::DisplayObject* PlayableScene::initItem(const std::string& name, Handler handler, bool visible, bool remove) {
    eng::DisplayObject* o = getDisplayItem(name);
    if (!o) {
        eng::trace("scene", id(), ": no \"", name, "\" in bg");
        return nullptr;
    }
    if (handler) {
        Registered r;
        // The registration shares ownership, so an object taken out of the clip below stays valid
        // for hideArrows and showArrows, which walk the list without null checks.
        r.object = o->weak_from_this().lock();
        r.click = o->addEventListener(eng::events::CLICK, [handler](eng::Event&) { handler(); });
        registeredObject_.push_back(std::move(r));
    }
    o->setVisible(visible);
    if (!visible && remove && o->parent()) {
        o->parent()->removeChild(o);  // gone with it, unless a tap handler still holds it
        return nullptr;
    }
    return o;
}

bool PlayableScene::leave(const Way& way) {
    auto& registry = SceneRegistry::getInstance();
    auto next = registry.create(way.to, way.roomId);
    // An unregistered target ends here, before the scene manager is asked, so the player stays in
    // this scene.
    if (!next) return false;
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    return SceneManager::getInstance().switchScene(self, std::move(next), way.out, way.in);
}

eng::DisplayObject* PlayableScene::exit(const std::string& name, Way way, bool shown, Condition leadsOn) {
    return initItem(
        name,
        [this, way = std::move(way), leadsOn = std::move(leadsOn)] {
            // The condition is tested at the tap, while "shown" was settled when the room was
            // built, so an exit can be visible and still not lead on.
            if (!leadsOn || leadsOn(GameStatus::getInstance())) leave(way);
        },
        shown);
}

// The key is tested first: with the unlock flag set but no key flag the answer is still
// "door_lock". With the key and no unlock flag, the first tap sets the flag and stays, and the
// second passes.
DoorAnswer lockedDoorRule(GameStatus& s, Field key, Field unlock) {
    if (!s.getBool(key)) return {false, "door_lock"};
    if (!s.getBool(unlock)) {
        s.set(unlock, true);
        return {false, "unlock_door"};
    }
    return {true, {}};
}

eng::DisplayObject* PlayableScene::lockedDoor(const std::string& name, Field key, Field unlock, Way way) {
    return door(name, [key, unlock](GameStatus& s) { return lockedDoorRule(s, key, unlock); }, std::move(way));
}

eng::DisplayObject* PlayableScene::door(const std::string& name, DoorRule rule, Way way) {
    return initItem(name, [this, rule = std::move(rule), way = std::move(way)] {
        DoorAnswer a = rule(GameStatus::getInstance());
        if (a.pass) {
            leave(way);
            return;
        }
        // Only a refusal rattles. "unlock_door" also keeps the player here, but shows its line
        // without the sound.
        if (a.line == "door_lock" || a.line == "cannot_open") playEffect("rattle");
        if (!a.line.empty()) TextContentManager::getInstance().updateDiaSubtitle(a.line);
    });
}

PlayableScene::Declared* PlayableScene::declared = nullptr;

eng::DisplayObject* PlayableScene::pickUp(const std::string& name, Field flag, std::string itemKey, bool shown) {
    // Recorded before initItem runs, so a pick-up that is hidden or absent from the clip is still
    // declared. The key is copied here because the handler below takes it by move.
    if (declared) declared->pickUps.push_back({name, itemKey, flag.name});
    return initItem(
        name,
        [this, name, flag, itemKey = std::move(itemKey)] {
            // Looked up by name at the tap, so the handler holds no pointer to the object.
            if (auto* o = getDisplayItem(name)) o->setVisible(false);
            GameStatus::getInstance().set(flag, true);
            ItemManager::getInstance().newItem(itemKey);
        },
        shown);
}

eng::DisplayObject* PlayableScene::remark(const std::string& name, std::string textKey, bool shown) {
    if (declared) declared->remarks.push_back({name, textKey});
    return initItem(
        name, [textKey = std::move(textKey)] { TextContentManager::getInstance().updateDiaSubtitle(textKey); },
        shown);
}

bool PlayableScene::newItem(const std::string& key) { return ItemManager::getInstance().newItem(key); }
bool PlayableScene::hasItem(const std::string& key) { return Inventory::getInstance().hasItem(key); }
void PlayableScene::loadItem() { Inventory::getInstance().loadItem(); }
void PlayableScene::expand() { ItemManager::getInstance().expand(); }

void PlayableScene::hideArrows() {
    // Hotspots of other display kinds keep their visibility and stay in view.
    for (auto& r : registeredObject_)
        if (r.object->kind() == eng::DisplayKind::Button) r.object->setVisible(false);
}

void PlayableScene::showArrows() {
    for (auto& r : registeredObject_) {
        if (r.object->kind() != eng::DisplayKind::Button) continue;
        // A button that was built hidden with removal on has left the clip, so making it visible
        // here does not bring it back to the screen.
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
    // An empty name means no cross-fade is asked for, so a scene can override the default "house"
    // to leave the music alone.
    if (std::string music = musicAfterIntro(); !music.empty()) SoundManager::getInstance().cross(music);
}

}  // namespace game
