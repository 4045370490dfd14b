#include "tools/explorer/Explore.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/playthrough/Playthrough.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/Tappable.h"
#include "engine/services/Services.h"
#include "game/Scene.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/navigation/ItemMenu.h"
#include "game/navigation/Navigation.h"
#include "game/navigation/TextLink.h"
#include "game/scenes/PlayableScene.h"
#include "game/scenes/house/Keypad.h"
#include "game/utils/Singleton.h"

namespace explore {

namespace {

std::string pathOf(const eng::DisplayObject* o) {
    std::vector<std::string> parts;
    for (; o && o->parent(); o = o->parent()) parts.push_back(o->name().empty() ? "?" : o->name());
    std::string s;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : "/") + *it;
    return s;
}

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
    return code.compare(0, e.size(), e) == 0 && e.size() <= code.size() ? e : "x";
}

}  // namespace

std::vector<Target> targets(eng::Stage& stage) {
    std::vector<Target> out;
    std::map<std::string, int> seen;
    for (auto& t : eng::tappableObjects(stage)) {
        std::string name;
        if (auto link = dynamic_cast<game::TextLink*>(t.object)) name = "link:" + (link->id.empty() ? link->label() : link->id);
        else name = "obj:" + pathOf(t.object);
        int n = seen[name]++;
        if (n) name += "#" + std::to_string(n);
        eng::Point p;
        if (!eng::pointerReaches(stage, *t.object, p)) continue;
        out.push_back({name, p.x, p.y});
    }
    return out;
}

Session::Session(uint32_t seed) : seed_(seed) {}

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
    for (int i = 0; i < maxFrames; ++i) {
        driver_->frame();
        if (scene() == game::Scenes::CreditMovie.name) creditsSeen_ = true;
        if (driver_->idle()) break;
    }
}

std::string Session::scene() const { return game::SceneManager::getInstance().currentSceneId().value_or(""); }

std::string Session::saveString() { return game::SaveAndLoadManager::compressGameData(); }

std::string Session::normalised(const std::string& save) {
    static const std::set<std::string> dropped = {"gameTime", "gameStartTime", "saveTime", "pswdOnPaper"};
    std::string out;
    size_t at = 0;
    while (at < save.size()) {
        size_t next = save.find('&', at + 1);
        if (next == std::string::npos) next = save.size();
        std::string piece = save.substr(at, next - at);
        size_t eq = piece.find('=');
        std::string name = piece.substr(piece[0] == '&' ? 1 : 0, eq == std::string::npos ? std::string::npos
                                                                                       : eq - (piece[0] == '&'));
        if (!dropped.count(name)) out += piece;
        at = next;
    }
    return out;
}

bool Session::barClosed() const {
    return game::ItemManager::getInstance().barState() == game::ItemManager::BarState::Closed;
}

bool Session::inRoom() const {
    auto shown = game::SceneManager::getInstance().inScene();
    return shown && shown->keepsItemBar();
}

std::string Session::stateKey() {
    std::string key = normalised(saveString());
    if (!inRoom()) key += "|screen:" + scene();
    if (auto* pad = keypad()) key += "|keypad:" + keypadEntry(*pad);
    auto& items = game::ItemManager::getInstance();
    if (!barClosed() || !inRoom()) {
        if (auto nav = items.navigation(); nav && nav->menu) key += "|menu:" + nav->menu->id;
        std::vector<std::string> names;
        for (auto& t : targets(driver_->stage())) names.push_back(t.name);
        std::sort(names.begin(), names.end());
        key += "|ui:";
        for (auto& n : names) key += n + ",";
    }
    return key;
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
        }
    }
    for (auto& t : targets(driver_->stage())) {
        const std::string& n = t.name;
        if (n.size() > 8 && n.compare(n.size() - 8, 8, "/quitbtn") == 0) continue;  // restarting: a new game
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

bool Session::act(const std::string& action) {
    for (auto& t : targets(driver_->stage()))
        if (t.name == action) {
            driver_->tap(t.x, t.y);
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
    s.bootLoader();
    SessionHand hand(s);
    play::Player player(play::parseRoute(play::storyRoute()), "en");
    player.setHand(&hand);
    std::string lastRoom;
    if (points)
        player.setAfterStep([&](const play::Step& step) {
            bool mark = step.verb == "mark";
            if (!mark && step.verb != "in") return;
            if (!s.inRoom() || !s.barClosed() || keypad()) return;
            std::string room = s.scene();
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
