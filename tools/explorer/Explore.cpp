#include "tools/explorer/Explore.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/playthrough/Playthrough.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/Tappable.h"
#include "engine/services/Services.h"
#include "game/ConfirmPanel.h"
#include "game/constants/ItemViewType.h"
#include "game/Scene.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/navigation/ItemMenu.h"
#include "game/navigation/Navigation.h"
#include "game/navigation/Navigator.h"
#include "game/navigation/TextLink.h"
#include "game/scenes/PlayableScene.h"
#include "game/scenes/house/Keyholes.h"
#include "game/scenes/house/Keypad.h"
#include "game/utils/Singleton.h"

namespace explore {

namespace {

// The object's path from the stage by the names of its parents; an object of a scene from the
// scene, by its id ("House01/bg/hook"): the scene and its clip have no names of their own.
std::string pathOf(const eng::DisplayObject* o) {
    std::vector<std::string> parts;
    for (; o && o->parent(); o = o->parent()) {
        if (auto scene = dynamic_cast<const game::Scene*>(o)) {
            parts.push_back(scene->id());
            break;
        }
        auto owner = dynamic_cast<const game::Scene*>(o->parent());
        if (owner && owner->mainMovie().get() == o) continue;
        parts.push_back(o->name().empty() ? "?" : o->name());
    }
    std::string s;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : "/") + *it;
    return s;
}

// The question of the confirmation panel on screen, "" for none: which mix, drop or burn waits
// for "Confirm" is part of the state.
std::string question(const eng::DisplayObject* o) {
    if (!o || !o->visible()) return "";
    if (auto p = dynamic_cast<const game::ConfirmPanel*>(o)) return p->text();
    if (auto c = o->asContainer())
        for (auto& child : c->children())
            if (auto q = question(child.get()); !q.empty()) return q;
    return "";
}

// An object that is not visible is not counted itself, but its children still are.
int countNamed(const eng::DisplayObject* o, const std::string& name) {
    if (!o) return 0;
    int n = o->name() == name && o->visible() ? 1 : 0;
    if (auto c = o->asContainer())
        for (auto& child : c->children()) n += countNamed(child.get(), name);
    return n;
}

game::KeypadCloseUp* keypad() {
    return dynamic_cast<game::KeypadCloseUp*>(game::SceneManager::getInstance().inScene().get());
}

// The keypad's entry as far as it matters: the right digits typed so far, or "x" once a wrong
// one went in (no digit can open it then).
std::string keypadEntry(game::KeypadCloseUp& pad) {
    const std::string& e = pad.entered();
    std::string code = pad.code();
    // With the code 1234, an entry of 12 gives "12", 13 gives "x" and nothing typed gives "".
    return code.compare(0, e.size(), e) == 0 && e.size() <= code.size() ? e : "x";
}

// Whether a tap in the keyholes' close-up is left out: the keys go in along the row. Only the
// first hole that lacks its right key takes a key (its right one, or a wrong one while no other
// wrong key is in), and only a wrong key comes out. Every other arrangement leads nowhere those
// along the row do not: outside the close-up where the keys are is left out of the state (see
// canonicalKey), and in it the mirror opens on the full right row alone, which the row filled
// hole after hole reaches; and from any arrangement every key can come out again with the light
// on (the switch is in the mirror room, a tap away), back to an arrangement along the row.
bool keyholeTapLeftOut(const std::string& name, int selected) {
    auto& status = game::GameStatus::getInstance();
    size_t slash = name.rfind('/');
    std::string leaf = name.substr(slash == std::string::npos ? 0 : slash + 1);
    auto right = [](int hole) { return game::keyholes::kOrder[size_t(hole)] - '0'; };
    int next = 0;
    while (next < game::keyholes::kCount && game::keyholes::slot(status, next) == right(next)) ++next;
    int wrongHole = -1;
    for (int i = 0; i < game::keyholes::kCount; ++i)
        if (int v = game::keyholes::slot(status, i); v && v != right(i)) wrongHole = i;
    auto hole = [&](size_t prefix) {
        return leaf.size() == prefix + 1 && std::isdigit((unsigned char)leaf.back()) ? leaf.back() - '0' : -1;
    };
    if (leaf.rfind("btn", 0) == 0 && hole(3) >= 0)
        return hole(3) != next || (selected != right(next) && wrongHole >= 0);
    if (leaf.rfind("key00", 0) == 0 && hole(5) >= 0) return hole(5) != wrongHole;
    return false;
}

}  // namespace

std::vector<Target> targets(eng::Stage& stage, const std::string* only) {
    std::vector<Target> out;
    bool stripTakesTaps = false;
    std::map<std::string, int> seen;
    for (auto& t : eng::tappableObjects(stage)) {
        std::string name;
        if (auto link = dynamic_cast<game::TextLink*>(t.object)) name = "link:" + (link->id.empty() ? link->label() : link->id);
        else name = "obj:" + pathOf(t.object);
        int n = seen[name]++;
        if (n) name += "#" + std::to_string(n);
        bool inStrip = name.find("/navigation/strip/") != std::string::npos;
        if (only && name != *only && !inStrip) continue;
        eng::Point p;
        if (!eng::pointerReaches(stage, *t.object, p)) continue;
        stripTakesTaps |= inStrip;
        if (!only || name == *only) out.push_back({name, p.x, p.y});
    }
    // The strip's items out of view (its mask hides them) while those in view take taps.
    auto nav = game::ItemManager::getInstance().navigation();
    if (nav && nav->container && stripTakesTaps)
        for (auto& child : nav->container->children()) {
            std::string name = "obj:" + pathOf(child.get());
            if (seen.count(name) || (only && name != *only)) continue;
            seen[name] = 1;
            out.push_back({name, 0, 0, child.get()});
        }
    return out;
}

namespace {

// Scrolls the open bar's strip until the item comes into view, as the playthrough does: the
// pointer rests near the side where the item is, below the icons (the strip follows the mouse,
// and holds still while the pointer rests on an icon).
bool scrollIntoView(eng::HeadlessDriver& d, const std::string& key, eng::Point& at) {
    for (int tries = 0; tries < 12; ++tries) {
        auto nav = game::ItemManager::getInstance().navigation();
        auto* n = nav ? nav->navigatorFor(key) : nullptr;
        if (!n || !nav->container) return false;
        if (d.reachablePoint(n, at)) return true;
        eng::Point c = n->localToGlobal(eng::Point{0, 0});
        // Below the icons the strip runs towards the pointer's side; on an icon it holds still.
        d.move(c.x < 300 ? 60.0 : 540.0, 340);
        d.advanceFrames(24);
    }
    return false;
}

}  // namespace

Session::Session(uint32_t seed) : seed_(seed) {}

// The stage was given main_ as well, so it is emptied before main_ is let go, and the driver goes
// last. stores_ is set only by boot, so it tells whether previous_ holds services to put back.
Session::~Session() {
    if (driver_) driver_->stage().removeChildren();
    main_.reset();
    driver_.reset();
    game::resetAllSingletons();
    if (stores_) eng::installServices(previous_);
}

void Session::boot(const std::string& save) {
    if (driver_) driver_->stage().removeChildren();
    main_.reset();
    driver_.reset();
    if (stores_) eng::installServices(previous_);
    // Fresh services, as a new start of the program has them: the silent audio and the fake
    // network record all they are asked, which over a long run would pile up.
    audio_ = std::make_shared<eng::SilentAudioService>();
    http_ = std::make_shared<eng::FakeHttpService>();
    stores_ = std::make_shared<eng::MemoryStoreService>();
    if (!save.empty()) {
        auto s = stores_->open(game::SaveAndLoadManager::SO_NAME);
        s->set(game::SaveAndLoadManager::SAVE_KEY, save);
        s->flush();
    }
    eng::Services s;
    s.audio = audio_;
    s.stores = stores_;
    s.http = http_;
    s.files = eng::services().files;
    previous_ = eng::installServices(s);
    game::resetAllSingletons();
    eng::ClipLibrary::shared();
    driver_ = std::make_unique<eng::HeadlessDriver>(600, 400, seed_);
    main_ = std::make_shared<game::Main>();
    driver_->stage().addChild(main_);
    creditsSeen_ = false;
    lastEntry_.clear();
    if (afterBoot) afterBoot();
}

bool Session::toTitle() {
    settle();
    if (!driver_->tapPath("enBtn")) return false;
    settle();
    return scene() == game::Scenes::StartScene.name;
}

bool Session::newGame() {
    boot("");
    if (!toTitle() || !driver_->tapPath("newbtn")) return false;
    settle();
    if (!driver_->tapPath("skipBtn")) return false;
    settle();
    return inRoom();
}

bool Session::continueFrom(const std::string& save) {
    boot(save);
    if (!toTitle() || !driver_->tapPath("continuebtn")) return false;
    settle();
    return inRoom();
}

void Session::settle(int maxFrames) {
    // At rest as the playthrough means it: an enter-frame listener that changes nothing (the
    // open bar's strip) does not keep the screen moving.
    for (int i = 0, quiet = 0; i < maxFrames; ++i) {
        driver_->frame();
        if (scene() == game::Scenes::CreditMovie.name) creditsSeen_ = true;
        if (driver_->idle()) break;
        quiet = play::atRest(driver_->stage()) ? quiet + 1 : 0;
        if (quiet >= 3) break;
    }
}

std::string Session::scene() const { return game::SceneManager::getInstance().currentSceneId().value_or(""); }

std::string Session::saveString() { return game::SaveAndLoadManager::compressGameData(); }


bool Session::barClosed() const {
    return game::ItemManager::getInstance().barState() == game::ItemManager::BarState::Closed;
}

bool Session::inRoom() const {
    auto shown = game::SceneManager::getInstance().inScene();
    return shown && shown->keepsItemBar();
}


std::vector<std::string> Session::actions(bool inBar) {
    std::vector<std::string> out;
    auto* pad = keypad();
    std::string right, wrong;
    if (pad) {
        std::string e = keypadEntry(*pad), code = pad->code();
        if (e != "x" && e.size() < code.size()) {
            right = code.substr(e.size(), 1);
            wrong = right == "0" ? "1" : "0";
            // A player types the right digits once they can know them, not by guessing six or
            // eight of them: the note of the house door's keypad in hand (or that door opened
            // before), the diary of the mirror's pad.
            auto& status = game::GameStatus::getInstance();
            auto& items = game::Inventory::getInstance();
            auto has = [&](const char* k) {
                return items.hasItem(k) ||
                       std::find(items.savedItemList.begin(), items.savedItemList.end(), k) != items.savedItemList.end();
            };
            bool known = scene() == "House32_0" ? has("diary") || status.getBool(game::Flags::isSlotShown)
                                                : has("helppaper") || status.getBool(game::Flags::isHouseDoorUnlock) ||
                                                      status.getBool(game::Flags::isDogOut);
            if (!known) right = wrong;
        }
    }
    // The keyholes: a key goes into a wrong hole only while no other hole holds a wrong key. A
    // second wrong key leads nowhere the first does not: either comes out again with a tap, the
    // row matches with neither in, and nothing but the keyholes' close-up (and the mirror room's
    // picture of it) reads which key sits in which hole; so a state with n wrong keys in reaches
    // what the state with one of them out reaches, and the other way round.
    bool wrongIn = false, placing = false;
    int selected = 0;
    auto& current = game::SceneManager::getInstance().inScene();
    if (current && scene() == "House32_1" && current->roomId() == "use_key") {
        auto& status = game::GameStatus::getInstance();
        placing = true;
        selected = game::keyholes::valueOf(status.get(game::Flags::selectedKey));
        for (int i = 0; i < game::keyholes::kCount; ++i)
            if (int v = game::keyholes::slot(status, i); v && v != game::keyholes::kOrder[i] - '0') wrongIn = true;
    }
    // In the keyholes' close-up the right keys go in along the row, hole after hole, and come out
    // only when wrong (see keyholeTapLeftOut).
    const bool inKeyholes = keysAsideOutside && !inBar && scene() == "House32_1";
    // The second item of a mix: the partners the rules accept, and one refused for them all.
    std::string mixing;
    if (auto nav = game::ItemManager::getInstance().navigation();
        inBar && onePartnerRefused && nav && nav->itemViewType == game::ItemViewType::READY_COMBINE && nav->highLightNavi)
        mixing = nav->highLightNavi->id;
    bool refusedOffered = false;
    const std::string strip = "/navigation/strip/";
    for (auto& t : targets(driver_->stage())) {
        const std::string& n = t.name;
        if (n.size() > 8 && n.compare(n.size() - 8, 8, "/quitbtn") == 0) continue;  // restarting: a new game
        if (size_t at = n.find(strip); !mixing.empty() && at != std::string::npos) {
            std::string partner = n.substr(at + strip.size());
            if (partner != mixing && game::ItemManager::combinedKey(mixing, partner).empty()) {
                if (refusedOffered) continue;
                refusedOffered = true;
            }
        }
        if (inKeyholes && keyholeTapLeftOut(n, placing ? selected : 0)) continue;
        if (placing && wrongIn && !inBar && n.size() > 8 && n.compare(n.size() - 8, 7, "/bg/btn") == 0) {
            int hole = n.back() - '0';
            if (hole >= 0 && hole < game::keyholes::kCount && selected != game::keyholes::kOrder[hole] - '0') continue;
        }
        if (pad && !inBar) {
            size_t slash = n.rfind('/');
            std::string leaf = n.substr(slash == std::string::npos ? 0 : slash + 1);
            if (leaf.size() == 4 && leaf.compare(0, 3, "btn") == 0 && std::isdigit((unsigned char)leaf[3]) &&
                leaf.substr(3) != right && leaf.substr(3) != wrong)
                continue;
        }
        out.push_back(n);
    }
    return out;
}

std::vector<std::string> Session::taps(const std::string& action) {
    std::vector<std::string> out;
    const std::string sep = kThen;
    for (size_t at = 0;;) {
        size_t end = action.find(sep, at);
        out.push_back(action.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return out;
        at = end + sep.size();
    }
}

bool Session::act(const std::string& action) {
    if (action.find(kThen) != std::string::npos) {
        for (auto& tap : taps(action))
            if (!act(tap)) return false;
        // What the bar did is done: it closes as its button closes it, unless it closed itself.
        if (inRoom() && !barClosed() && !game::SceneManager::getInstance().switching()) return act(kBarButton);
        return true;
    }
    for (auto& t : targets(driver_->stage(), &action))
        if (t.name == action) {
            eng::Point at{t.x, t.y};
            if (t.offView && !scrollIntoView(*driver_, t.offView->name(), at)) return false;
            driver_->tap(at.x, at.y);
            settle();
            return true;
        }
    return false;
}

std::vector<std::string> Session::invariants() {
    std::vector<std::string> broken;
    eng::DisplayObject* root = main_.get();
    auto* subtitle = dynamic_cast<eng::DisplayObjectContainer*>(main_->getChildByName("subtitle"));
    if (subtitle && subtitle->numChildren() > 1)
        broken.push_back(std::to_string(subtitle->numChildren()) + " subtitle lines on screen");
    if (auto* scenes = main_->sceneStage(); scenes && driver_->idle() && scenes->numChildren() > 1)
        broken.push_back(std::to_string(scenes->numChildren()) + " scenes on screen at rest");
    for (const char* single : {"itemBg", "confirmPanel"})
        if (int n = countNamed(root, single); n > 1)
            broken.push_back(std::to_string(n) + " " + single + " on screen");
    auto& items = game::Inventory::getInstance();
    for (auto* list : {&items.itemList, &items.savedItemList}) {
        std::set<std::string> held;
        for (auto& k : *list)
            if (!held.insert(k).second) broken.push_back("item " + k + " held twice");
    }
    auto& status = game::GameStatus::getInstance();
    auto& scene = game::SceneManager::getInstance().inScene();
    if (scene && scene->mainMovie() && status.getText(game::Flags::currentSceneId) == scene->qualifiedName()) {
        std::string in = game::SaveAndLoadManager::valueText(status.get(game::Flags::currentSceneInId));
        std::string entry = scene->qualifiedName() + "#" + in;
        if (entry != lastEntry_) {
            lastEntry_ = entry;
            if (!in.empty() && !scene->mainMovie()->hasLabel("INTRO" + in))
                broken.push_back(scene->id() + " entered by INTRO" + in + ", a label its clip lacks");
        }
    }
    // Every field of the record must come back from the save string as it was.
    auto data = game::SaveAndLoadManager::extractGameData(saveString());
    if (!data) {
        broken.push_back("the save string does not read");
    } else {
        std::map<std::string, std::string> read;
        for (auto& [k, v] : data->fields) read[k] = game::SaveAndLoadManager::valueText(v);
        for (auto& [k, v] : status.fields()) {
            auto it = read.find(k);
            std::string want = game::SaveAndLoadManager::valueText(v);
            if (it == read.end() || it->second != want)
                broken.push_back("field " + k + " = " + want + " does not survive the save (reads " +
                                 (it == read.end() ? "nothing" : it->second) + ")");
        }
        if (data->items && *data->items != items.itemList) broken.push_back("the held items do not survive the save");
    }
    return broken;
}

}  // namespace explore

namespace explore {

void Session::watch() {
    if (scene() == game::Scenes::CreditMovie.name) creditsSeen_ = true;
}

namespace {

// The playthrough's hand on the session's driver, settling frame by frame so that the session
// sees the credits go by.
class SessionHand : public play::HeadlessHand {
public:
    explicit SessionHand(Session& s) : play::HeadlessHand(s.driver()), s_(s) {}
    // Rest must hold for three frames running, as one moving frame sets the count back to 0. False
    // after 2880 frames without that.
    bool settle() override {
        for (int i = 0, quiet = 0; i < 24 * 120; ++i) {
            s_.driver().frame();
            s_.watch();
            quiet = play::atRest(s_.driver().stage()) ? quiet + 1 : 0;
            if (quiet >= 3) return true;
        }
        return false;
    }
    void frames(int n) override {
        for (int i = 0; i < n; ++i) s_.driver().frame(), s_.watch();
    }

private:
    Session& s_;
};

}  // namespace

bool playRoute(Session& s, std::vector<SavePoint>* points, std::string* error) {
    // Must come before the hand is made: boot replaces the driver, and the hand keeps a reference
    // to it. It also clears the credits flag, so a repeated play cannot pass on the credits of the
    // one before.
    s.bootLoader();
    SessionHand hand(s);
    play::Player player(play::parseRoute(play::storyRoute()), "en");
    player.setHand(&hand);
    std::string lastRoom;
    if (points)
        player.setAfterStep([&](const play::Step& step) {
            bool mark = step.verb == "mark";
            if (!mark && step.verb != "in") return;
            // Continue brings back only what the save holds, so an open bar or digits typed on a
            // keypad would be lost. A step skipped here leaves lastRoom alone, and a later "in"
            // step can still give the room its point.
            if (!s.inRoom() || !s.barClosed() || keypad()) return;
            std::string room = s.scene();
            // A mark always gives a point, an "in" step only for a new room: in A, mark m, in A,
            // in B gives the points A, m and B.
            if (!mark && room == lastRoom) return;
            lastRoom = room;
            points->push_back({mark ? step.args[0] : room, room, Session::saveString()});
        });
    bool ok = player.playAll();
    if (!ok && error) *error = player.error();
    if (ok && !s.creditsSeen() && error) *error = "the route ended without the credits on the way";
    return ok && s.creditsSeen();
}

}  // namespace explore

namespace explore {

namespace {

// The keypad's entry for the key: nothing typed, the right digits so far, or wrong.
std::string padProgress() {
    auto* pad = keypad();
    return pad ? keypadEntry(*pad) : std::string();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// What the explored state leaves out of the game's whole state, and why none of it can change
// what the player can reach (the README's explorer section says the same):
//  - the clocks (gameTime, gameStartTime, saveTime): only the play-time counter and the save
//    write or read them; no room, cutscene or item rule does;
//  - the paper password's digits: only the keypad of the house door compares them, with the
//    digits typed so far; the state keeps that comparison (nothing typed, right so far, wrong),
//    and the note shows whichever password the record holds;
//  - the order of the held and the set-aside items: every rule asks whether an item is held,
//    never where; the strip shows the items in their order, but each is there to tap;
//  - the entrance a room was entered by (currentSceneInId): it picks the intro segment and
//    nothing else; no room reads it once the intro has played;
//  - selectedKey, except in the keyholes' close-up entered to place a key: only that visit reads
//    it, and every way into it ("use" on a key) writes it first;
//  - keyArray once the mirror is open: the keyholes and their close-up are gone then, and
//    nothing else reads the keys in them;
//  - outside the keyholes' close-up, where the keys are: in the keyholes (keyArray) or held.
//    Which keys were found stays (isKey0 ... isKey6). A key is used in the close-up and nowhere
//    else (it mixes with nothing, is not read and cannot be dropped), nothing outside the
//    close-up reads keyArray (the mirror room only pictures the keys in it), and in the
//    close-up any keys can be taken out (with the light on) and put in again, to any holes; so
//    two states that differ only in where the keys are reach the same states outside the
//    close-up and, once back in it, the same arrangements of the keys. The mirror's pull
//    (its button, the light and the stone man) stays open until the mirror opens;
//  - the mirror room's light (isMirrorLightOn) outside the mirror room and its close-ups: only
//    they read it (what the keyholes, the pad and the slot show and take), and its switch in
//    the mirror room turns it on and off at any time, so a state with the light on and the same
//    with it off reach the same states once back in the mirror room, and the same elsewhere;
//  - whether the front door was unlocked, once it is broken: both its sides read the break
//    first and stay shut then, and nothing else reads the lock.
// What the screen keeps outside the record stays in: the room's entry argument as the room now
// holds it (the keyholes forget theirs when a key is taken out), a keypad's progress, and, off a
// room at rest, the screen, the bar's menu and what there is to tap.
std::string Session::recordAndItems(bool keysAsideOutside) {
    auto& status = game::GameStatus::getInstance();
    auto& current = game::SceneManager::getInstance().inScene();
    bool placing = game::SceneManager::getInstance().currentSceneId().value_or("") == "House32_1" && current &&
                   current->roomId() == "use_key";
    bool mirrorOpen = status.getBool(game::Flags::isMirrorOpen);
    const std::string here = game::SceneManager::getInstance().currentSceneId().value_or("");
    bool keysAside = keysAsideOutside && here != "House32_1";
    bool lightAside = keysAsideOutside && here.rfind("House32", 0) != 0;
    static const std::set<std::string> left = {"gameTime", "gameStartTime", "saveTime", "pswdOnPaper",
                                               "currentSceneInId", "currentSceneRoomId"};
    std::vector<std::string> fields;
    for (auto& [name, value] : status.fields()) {
        if (left.count(name)) continue;
        if (name == game::Flags::selectedKey.name && !placing) continue;
        if (name == game::Flags::keyArray.name && (mirrorOpen || keysAside)) continue;
        if (name == game::Flags::isMirrorLightOn.name && lightAside) continue;
        if (name == game::Flags::isFrontDoorUnlock.name && keysAsideOutside &&
            status.getBool(game::Flags::isFrontDoorBroken))
            continue;
        fields.push_back(name + "=" + game::SaveAndLoadManager::valueText(value));
    }
    std::sort(fields.begin(), fields.end());
    std::string key;
    for (auto& f : fields) key += f + "&";
    auto& held = game::Inventory::getInstance();
    key += "|items:";
    for (auto& k : sorted(held.itemList))
        if (!keysAside || !game::keyholes::valueOfKey(k)) key += k + ",";
    key += "|aside:";
    for (auto& k : sorted(held.savedItemList)) key += k + ",";
    return key;
}

std::string Session::canonicalKey(bool keysAside) {
    const std::string shown = scene();
    auto& current = game::SceneManager::getInstance().inScene();
    std::string arg = current ? current->roomId() : std::string();
    std::string key = recordAndItems(keysAside);
    key += "|at:" + shown + "(" + arg + ")";
    if (!inRoom()) key += "|screen";
    if (auto p = padProgress(); !p.empty()) key += "|keypad:" + p;
    if (!barClosed() || !inRoom()) {
        if (auto nav = game::ItemManager::getInstance().navigation()) {
            // What the strip is for now (browsing, choosing the second item of a mix, ...).
            key += "|view:" + nav->itemViewType;
            if (nav->menu) key += "|menu:" + nav->menu->id;
        }
        if (auto q = question(main_.get()); !q.empty()) key += "|asks:" + q;
        std::vector<std::string> names;
        for (auto& t : targets(driver_->stage())) names.push_back(t.name);
        std::sort(names.begin(), names.end());
        key += "|ui:";
        for (auto& n : names) key += n + ",";
    }
    return key;
}

std::string Session::snapshot() {
    auto& items = game::Inventory::getInstance();
    return game::SaveAndLoadManager::compressGameData(game::GameStatus::getInstance(), sorted(items.itemList),
                                                      sorted(items.savedItemList));
}

bool Session::atAnchor() const {
    auto& current = game::SceneManager::getInstance().inScene();
    if (!current || !inRoom() || !barClosed() || game::SceneManager::getInstance().switching()) return false;
    if (!padProgress().empty()) return false;
    return current->roomId() == game::GameStatus::getInstance().getText(game::Flags::currentSceneRoomId);
}

bool Session::restore(const std::string& snap) {
    if (!driver_) return false;
    // An open bar closes first, as its button closes it.
    if (inRoom() && !barClosed() && !game::SceneManager::getInstance().switching()) {
        game::ItemManager::getInstance().fold();
        settle();
    }
    // Any room at rest will do (a keypad with digits typed too): it is replaced by a new one.
    if (!inRoom() || !barClosed() || game::SceneManager::getInstance().switching() || countNamed(main_.get(), "confirmPanel"))
        return false;
    // What the silent audio and the fake network were asked would pile up over a long search.
    audio_->clearEvents();
    http_->clearRequested();
    // Continue's own loading, on the record the loader would have made: a fresh one.
    auto slot = stores_->open(game::SaveAndLoadManager::SO_NAME);
    slot->set(game::SaveAndLoadManager::SAVE_KEY, snap);
    game::GameStatus::reset();
    game::Inventory::getInstance().clear();
    auto& status = game::GameStatus::getInstance();
    status.language = "en";
    status.isGameStated = true;
    auto next = game::SaveAndLoadManager::loadGame();
    if (!next || !game::SceneManager::getInstance().switchDirect(next->scene, "", next->inId)) return false;
    settle();
    // The pointer rests at the middle, where the strip of an open bar holds still: the taps
    // after a restore meet the same screen whichever state the game came from.
    driver_->move(300, 200);
    settle();
    return inRoom() && barClosed();
}

}  // namespace explore
