#include "game/managers/ItemUseManager.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"

namespace game {

namespace {

// Where a rule leads once the bar has closed: a scene, the outro of the room on screen, the
// intro of the scene and its entry argument. No scene: the rule only acts on the inventory (and
// presents what it gives).
struct Switch {
    SceneId scene;
    const char* out = "";
    const char* in = "";
    const char* roomId = "";
};

struct UseRule {
    const char* key;
    SceneId room;                   // none: any room
    std::vector<Field> needs;       // must be true
    std::vector<Field> needsNot;    // must be false
    std::vector<Field> sets;        // set to true, in this order
    bool removesKey;                // the item is used up
    const char* givesBackPlate;     // put back at the front without a presentation
    const char* gives;              // a new item, presented at once (so the room stays)
    Switch to;
};

const std::vector<UseRule>& rules() {
    using F = Flags;
    using R = Rooms;
    static const std::vector<UseRule> r = {
        {"plane", {}, {}, {}, {}, true, nullptr, "helppaper", {}},
        {"hook", R::House12_0, {F::isPlaneOnTree}, {}, {}, false, nullptr, nullptr,
         {Scenes::HookMovie, "1", ""}},
        {"lighter1", R::House18, {}, {F::isKichenBright}, {F::isKichenBright}, false, nullptr, nullptr,
         {R::House18, "2", "2"}},
        {"meat", R::House13, {F::isDogOut}, {F::isDogDown}, {}, true, nullptr, nullptr,
         {Scenes::EatMovie, "3", ""}},
        {"meat_plate", R::House13, {F::isDogOut}, {F::isDogDown}, {}, true, "plate", nullptr,
         {Scenes::EatMovie, "3", ""}},
        {"meat_plate_wine", R::House13, {F::isDogOut}, {F::isDogDown}, {}, true, "plate", nullptr,
         {Scenes::DogDrunkMovie, "3", ""}},
        {"cup", R::House19_0, {}, {}, {}, true, nullptr, nullptr, {Scenes::GetWaterMovie, "1", ""}},
        {"stoneman", R::House32_2, {}, {}, {F::isStoneManIn}, true, nullptr, nullptr, {R::House32_2, "1", "1"}},
        {"cup_water", R::House30, {F::isOldGuyOnBed, F::isWaterRequest}, {F::isWaterUsed}, {F::isWaterUsed}, true,
         nullptr, nullptr, {R::House30, "1", "1"}},
        {"folder", R::House30, {F::isOldGuyOnBed, F::isWaterUsed, F::isFolderRequest}, {F::isFolderUsed},
         {F::isFolderUsed}, true, nullptr, nullptr, {R::House30, "1", "1"}},
        {"wire", R::House14_0, {}, {}, {F::isWireUsed}, true, nullptr, nullptr, {R::House14_0, "1", "1"}},
    };
    return r;
}

// A key used at the keyholes: a new visit of the keyhole close-up, told to place the key.
Switch keyholeSwitch() { return {Rooms::House32_1, "1", "1", "use_key"}; }

void say(const char* key) { TextContentManager::getInstance().updateDiaSubtitle(key); }

std::string currentRoom() { return SceneManager::getInstance().currentSceneId().value_or(""); }

bool matches(const UseRule& r, const std::string& here) {
    auto& status = GameStatus::getInstance();
    if (r.room && here != r.room.name) return false;
    return std::all_of(r.needs.begin(), r.needs.end(), [&](Field f) { return status.getBool(f); }) &&
           std::none_of(r.needsNot.begin(), r.needsNot.end(), [&](Field f) { return status.getBool(f); });
}

// Whether the rule's target cannot be built, known before anything changes.
bool targetMissing(const Switch& to) {
    if (!to.scene) return false;
    if (SceneRegistry::getInstance().has(to.scene)) return false;
    eng::trace("items", "no scene is registered as ", to.scene.qualified, "; the bar closes in place");
    return true;
}

// Carries out a rule's changes and its switch. With a switch, the changes wait with it until
// the bar has closed and the scene manager takes it, and only then is the target built: a room
// reads the flags when it is built, so a re-entry shows the state the item has brought about.
// A switch that is not taken changes nothing. Without a target to go to, the changes are made
// in the room, and the bar closes over it.
void carryOut(const Switch& to, std::function<void()> changes) {
    auto& items = ItemManager::getInstance();
    if (!to.scene || targetMissing(to)) {
        changes();
        if (to.scene) items.fold();  // what the bar shows is no longer what the player holds
        return;
    }
    items.quitToScene(ItemManager::WaitingSwitch{
        std::string(to.scene.name), std::move(changes),
        [id = to.scene, arg = std::string(to.roomId)] { return SceneRegistry::getInstance().create(id, arg); },
        to.out, to.in});
}

}  // namespace

void ItemUseManager::install() {
    auto& items = ItemManager::getInstance();
    items.useItemRule = [](const std::string& key) { getInstance().useItem(key); };
    items.burnItemRule = [](const std::string& key) { getInstance().burnItem(key); };
}

int ItemUseManager::slotValue(const std::string& key) {
    static const char* const keys[] = {"key0", "key1", "key2", "key3", "key5", "key4", "key6"};
    for (int v = 1; v <= 7; ++v)
        if (key == keys[v - 1]) return v;
    return 0;
}

std::string ItemUseManager::keyForSlot(int value) {
    for (int k = 0; k <= 6; ++k) {
        std::string key = "key" + std::to_string(k);
        if (slotValue(key) == value) return key;
    }
    return {};
}

void ItemUseManager::useItem(const std::string& key) {
    auto& items = ItemManager::getInstance();
    auto& held = Inventory::getInstance();
    // One switch at a time, and only for what the player holds: a second use while the bar
    // is already closing for the first would apply its effects twice.
    if (items.switchWaiting() || !held.hasItem(key)) {
        eng::trace("items", "use of ", key, " ignored: ", items.switchWaiting() ? "a switch waits" : "not held");
        return;
    }
    if (slotValue(key)) {
        useKey(key);
        return;
    }
    const std::string here = currentRoom();
    auto rule = std::find_if(rules().begin(), rules().end(),
                             [&](const UseRule& r) { return key == r.key && matches(r, here); });
    if (rule == rules().end()) {
        say("item_cannt_use");
        return;
    }
    const UseRule& r = *rule;
    carryOut(r.to, [&r, key] {
        auto& status = GameStatus::getInstance();
        auto& inventory = Inventory::getInstance();
        for (Field f : r.sets) status.set(f, true);
        if (r.removesKey) inventory.removeItem(key);
        // Straight to the front, without a presentation; one plate only, even if one is held.
        if (r.givesBackPlate) inventory.addItem(r.givesBackPlate);
        if (r.gives) ItemManager::getInstance().newItem(r.gives);
    });
}

void ItemUseManager::useKey(const std::string& key) {
    auto& status = GameStatus::getInstance();
    if (currentRoom() != Rooms::House32_1.name) {
        say("item_cannt_use");
        return;
    }
    if (!status.getBool(Flags::isStoneManIn)) {
        say("confused");
        return;
    }
    if (!status.getBool(Flags::isMirrorLightOn)) {
        say("too_dark");
        return;
    }
    // The key itself stays until it is placed.
    carryOut(keyholeSwitch(), [key] { GameStatus::getInstance().set(Flags::selectedKey, slotValue(key)); });
}

void ItemUseManager::burnItem(const std::string&) { say("item_cannt_burn"); }

std::vector<ItemUseManager::RuleWay> ItemUseManager::ruleWays() {
    auto names = [](const std::vector<Field>& fields) {
        std::vector<std::string_view> n;
        for (Field f : fields) n.push_back(f.name);
        return n;
    };
    std::vector<RuleWay> out;
    for (auto& r : rules()) {
        std::string gives = r.gives ? r.gives : r.givesBackPlate ? r.givesBackPlate : "";
        out.push_back({r.room, r.to.scene, r.to.out, r.to.in, r.key, names(r.needs), names(r.needsNot), names(r.sets),
                       r.removesKey, gives});
    }
    const Switch key = keyholeSwitch();
    out.push_back({key.scene, key.scene, key.out, key.in, "key0 … key6",
                   names({Flags::isStoneManIn, Flags::isMirrorLightOn}), {}, {}, false, ""});
    return out;
}

}  // namespace game
