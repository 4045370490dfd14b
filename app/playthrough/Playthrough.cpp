#include "app/playthrough/Playthrough.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/display/Tappable.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"
#include "game/managers/TextContentManager.h"
#include "game/ConfirmPanel.h"
#include "game/Main.h"
#include "game/movies/Movie.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/navigation/BarHelp.h"
#include "game/managers/SceneManager.h"
#include "game/navigation/Book.h"
#include "game/navigation/ItemMenu.h"
#include "game/navigation/Navigation.h"
#include "game/navigation/Navigator.h"
#include "game/navigation/TextLink.h"

namespace play {

// Rest means that nothing is under way which could change the screen by itself: no notice, clip,
// timer or tween, and a last frame that drew no change.
bool atRest(eng::Stage& stage) {
    auto& runtime = eng::Runtime::current();
    // Enter-frame listeners that change nothing (the strip of the item bar waiting for a drag)
    // leave the screen at rest.
    return !stage.hasPendingNotices() && !stage.anyClipPlaying() && !runtime.hasRunningTimers() &&
           runtime.tweens().empty() && !stage.lastFrameChanged();
}

bool reachablePoint(eng::Stage& stage, eng::DisplayObject* o, eng::Point& out) { return eng::tapReaches(stage, *o, out); }

// ---- the route ----

std::vector<Step> parseRoute(const std::string& text, std::string* error) {
    static const std::map<std::string, std::pair<size_t, size_t>> arity = {
        {"language", {0, 0}}, {"tap", {1, 1}},    {"in", {1, 1}},      {"use", {1, 1}},     {"open", {1, 1}},
        {"combine", {2, 2}},  {"note", {1, 1}},   {"diary", {1, 1}},   {"light", {0, 0}},   {"keypad", {1, 1}},
        {"keyholes", {0, 0}}, {"bar", {1, 1}},    {"confirm", {0, 0}}, {"mark", {1, 1}},    {"subtitle", {0, 0}},
        {"hint", {1, 1}},
    };
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        Step s;
        s.line = n;
        if (auto hash = line.find('#'); hash != std::string::npos) {
            s.note = line.substr(hash + 1);
            s.note.erase(0, s.note.find_first_not_of(' '));
            line.erase(hash);
        }
        std::istringstream w(line);
        if (!(w >> s.verb)) continue;
        for (std::string a; w >> a;) s.args.push_back(a);
        auto it = arity.find(s.verb);
        if (it == arity.end() || s.args.size() < it->second.first || s.args.size() > it->second.second) {
            if (error) *error = "line " + std::to_string(n) + ": not a step: " + line;
            return {};
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

// ---- the player ----

namespace {
// How many times the player looks again, half a second of frames apart, for a screen or an
// object that the route expects and that is not there yet.
constexpr int kShowWaits = 40;
}  // namespace

Player::Player(std::vector<Step> route, std::string language) : route_(std::move(route)), language_(std::move(language)) {}

bool Player::fail(const std::string& why) {
    error_ = why;
    // What the player sees, to tell why: the subtitle and what the room shows.
    std::string seen;
    if (auto scene = game::SceneManager::getInstance().inScene())
        if (auto c = scene->asContainer(); c && c->numChildren())
            if (auto clip = c->getChildAt(0)->asContainer())
                if (auto bg = clip->getChildByName("bg"); bg && bg->asContainer())
                    for (auto& ch : bg->asContainer()->children())
                        if (!ch->name().empty() && ch->visible()) seen += " " + ch->name();
    error_ += " (the room shows:" + seen + "; the subtitle says \"" +
              game::TextContentManager::getInstance().shownText() + "\")";
    if (log_) *log_ << "  FAILED: " << why << std::endl;
    return false;
}

bool Player::settle() {
    if (!hand_->settle()) return fail("the screen never comes to rest (in " + currentScene() + ")");
    return true;
}

std::string Player::currentScene() const {
    return game::SceneManager::getInstance().currentSceneId().value_or("the loader");
}

bool Player::playToMark(std::string* markName) {
    while (next_ < route_.size()) {
        const Step& s = route_[next_++];
        if (s.verb == "mark") {
            if (markName) *markName = s.args[0];
            if (afterStep_) afterStep_(s);
            return true;
        }
        if (log_) {
            *log_ << "[" << currentScene() << "] " << s.verb;
            for (auto& a : s.args) *log_ << " " << a;
            if (!s.note.empty()) *log_ << "   # " << s.note;
            *log_ << std::endl;  // line by line, into a file or a pipe too
        }
        if (!run(s)) {
            error_ = "route line " + std::to_string(s.line) + " (" + s.verb + (s.args.empty() ? "" : " " + s.args[0]) +
                     ") in " + currentScene() + ": " + error_;
            return false;
        }
        ++played_;
        if (afterStep_) afterStep_(s);
    }
    if (markName) markName->clear();
    return true;
}

bool Player::playAll() {
    // playToMark returns at a mark, so it is called again until the route is used up.
    while (!done())
        if (!playToMark()) return false;
    return true;
}

// Takes a null object and turns it into a failure, so callers pass the result of a lookup straight
// in. It does not wait after the tap: whoever needs the outcome settles first.
bool Player::tapObject(eng::DisplayObject* o, const std::string& what) {
    eng::Point p;
    if (!o) return fail("there is no " + what + " on the screen");
    if (!hand_->reachable(o, p)) return fail(what + " is on the screen but a pointer cannot reach it");
    hand_->tap(p);
    return true;
}

bool Player::tap(const std::string& path) {
    // The path from the shown scene's clip ("bg/hook") or anywhere on the stage ("enBtn").
    std::function<eng::DisplayObject*(eng::DisplayObject*)> find = [&](eng::DisplayObject* from) -> eng::DisplayObject* {
        std::string rest = path;
        eng::DisplayObject* at = from;
        while (at && !rest.empty()) {
            size_t slash = rest.find('/');
            std::string part = rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            auto c = at->asContainer();
            at = c ? c->getChildByName(part) : nullptr;
        }
        if (at && at != from && at->visible()) return at;
        if (auto c = from->asContainer())
            for (auto& child : c->children())
                if (child->visible())
                    if (auto hit = find(child.get())) return hit;
        return nullptr;
    };
    auto cutscene = [] { return std::dynamic_pointer_cast<game::Movie>(game::SceneManager::getInstance().inScene()); };
    // A cutscene keeps playing: there the player taps as soon as the object can be reached,
    // or waits for the cutscene to lead on. Elsewhere it waits until the screen has come to rest.
    eng::Point p;
    for (int i = 0; cutscene() && i < 24 * 600; ++i) {
        auto o = find(&hand_->stage());
        if (o && hand_->reachable(o, p)) break;
        hand_->frames(1);
    }
    auto cut = cutscene();
    if (!cut) {
        // What the route taps comes with the screen that shows it: the player waits for it to
        // be there and reachable, however long the screen takes on a slow machine.
        for (int waits = 0;; ++waits) {
            if (!settle()) return false;
            auto o = find(&hand_->stage());
            if ((o && hand_->reachable(o, p)) || waits == kShowWaits || cutscene()) break;
            hand_->frames(12);
        }
        if (cutscene()) return tap(path);
        return tapObject(find(&hand_->stage()), "\"" + path + "\"");
    }
    // A cutscene may not answer yet (its skip button acts only once its opening has played):
    // the player taps again a second later, until the cutscene leads on.
    for (int tries = 0; tries < 600; ++tries) {
        if (!tapObject(find(&hand_->stage()), "\"" + path + "\"")) return false;
        for (int i = 0; i < 24 && !cut->finished(); ++i) hand_->frames(1);
        if (cut->finished()) return true;
    }
    return fail("the cutscene does not answer \"" + path + "\"");
}

bool Player::openBar() {
    auto& items = game::ItemManager::getInstance();
    // The state is read after settling, because a bar still sliding may be neither open nor
    // closed, and a tap on its button then could turn it the wrong way.
    if (!settle()) return false;
    if (items.barState() == game::ItemManager::BarState::Open) return true;
    if (!tapObject(items.itemButton(), "item button")) return false;
    if (!settle()) return false;
    if (items.barState() != game::ItemManager::BarState::Open) return fail("the item bar does not open");
    return true;
}

// Asks the open bar's help twice and reads what it says: the step's nudge, then its answer.
bool Player::askHint(const std::string& step) {
    auto& text = game::TextContentManager::getInstance();
    if (!openBar()) return false;
    for (const std::string& key : {"hint_" + step, "hint_" + step + "_more"}) {
        auto* help = game::ItemManager::getInstance().help();
        if (!help || !tapObject(help->link(), "the bar's help") || !settle()) return false;
        if (text.shownText() != text.getDiaSubtitle(key))
            return fail("the hint says \"" + text.shownText() + "\", not \"" + text.getDiaSubtitle(key) + "\"");
        if (log_) *log_ << "  the hint: \"" << text.shownText() << "\"" << std::endl;
    }
    return closeBar();
}

bool Player::closeBar() {
    auto& items = game::ItemManager::getInstance();
    if (!settle()) return false;
    if (items.barState() == game::ItemManager::BarState::Closed) return true;
    if (!tapObject(items.itemButton(), "item button")) return false;
    return settle();
}

// Taps an item in the open strip; an icon beyond the edge is brought in by dragging the strip.
bool Player::zoom(const std::string& item) {
    // Opens the bar if needed, taps the icon and waits for the zoom to end; the menu that must
    // then exist is the one choose() taps in.
    if (!openBar()) return false;
    if (!tapIcon(item) || !settle()) return false;
    auto nav = game::ItemManager::getInstance().navigation();
    if (!nav || !nav->menu) return fail("the zoomed " + item + " has no menu");
    return true;
}

bool Player::tapIcon(const std::string& item) {
    if (!showIcon(item)) return false;
    return tapObject(game::ItemManager::getInstance().navigation()->navigatorFor(item), "the icon of " + item);
}

bool Player::showIcon(const std::string& item) {
    auto nav = game::ItemManager::getInstance().navigation();
    if (!nav || !nav->navigatorFor(item)) return fail("the item bar holds no " + item);
    eng::Point p;
    // A strip wider than the screen follows the mouse: the pointer rests near the side where
    // the item is, below the icons (on an icon the strip holds still), until it comes into
    // view (on a touch screen the strip is dragged instead).
    for (int tries = 0; tries < 12 && !hand_->reachable(nav->navigatorFor(item), p); ++tries) {
        bool left = nav->navigatorFor(item)->getBounds(nullptr).center().x < 300;
        if (eng::services().app->touchScreen()) hand_->drag({300, 200}, {left ? 500.0 : 100.0, 200});
        else hand_->move({left ? 60.0 : 540.0, 340});
        hand_->frames(24);
        nav = game::ItemManager::getInstance().navigation();
        if (!nav || !nav->navigatorFor(item)) return fail("the item bar closed");
    }
    if (!hand_->reachable(nav->navigatorFor(item), p)) return fail("the icon of " + item + " does not come into view");
    return true;
}

// The action is the name of a child in the menu of the zoomed item, so zoom() has to come first.
bool Player::choose(const std::string& action) {
    auto nav = game::ItemManager::getInstance().navigation();
    if (!nav || !nav->menu) return fail("no item menu is open");
    return tapObject(nav->menu->getChildByName(action), "\"" + action + "\" in the menu");
}

bool Player::confirm() {
    if (!settle()) return false;
    auto& root = hand_->stage();
    for (auto& child : root.children())
        if (auto main = dynamic_cast<game::Main*>(child.get()))
            if (auto panel = dynamic_cast<game::ConfirmPanel*>(main->getChildByName("confirmPanel")))
                return tapObject(panel->confirmLink(), "the panel's confirm");
    return fail("no question is asked");
}

bool Player::useItem(const std::string& item, const std::string& action) {
    if (!zoom(item)) return false;
    return choose(action);
}

// The note's six digits, as its zoomed icon shows them.
bool Player::readNote(const std::string& item) {
    if (!zoom(item)) return false;
    auto nav = game::ItemManager::getInstance().navigation();
    auto n = nav->navigatorFor(item);
    auto field = n && n->icon() ? n->icon()->findAs<eng::TextField>("codetxt") : nullptr;
    if (!field || !field->visible()) return fail("the note shows no code");
    std::string shown = field->htmlText().empty() ? field->text() : field->richText().plainText();
    std::string digits;
    for (char c : shown)
        if (std::isdigit((unsigned char)c)) digits += c;
    if (digits.size() != 6) return fail("the note shows \"" + shown + "\", not six digits");
    memory_["paper"] = digits;
    if (log_) *log_ << "  the note reads " << digits << std::endl;
    if (!choose("back")) return false;
    return closeBar();
}

// The diary's last page ends with the pad's eight digits.
bool Player::readDiary(const std::string& item) {
    if (!zoom(item) || !choose("read") || !settle()) return false;
    auto nav = game::ItemManager::getInstance().navigation();
    if (!nav || !nav->book || nav->book->pageCount() == 0) return fail("the diary does not open");
    auto& book = *nav->book;
    std::string page = book.pageText(book.pageCount() - 1);
    std::string code, run;
    for (char c : page + " ") {
        if (std::isdigit((unsigned char)c)) run += c;
        else {
            if (run.size() == 8) code = run;
            run.clear();
        }
    }
    if (code.empty()) return fail("the diary's last page has no eight-digit number");
    memory_["pad"] = code;
    if (log_) *log_ << "  the diary's last page gives " << code << std::endl;
    if (!tapObject(book.backBtn.get(), "the book's back link") || !settle()) return false;
    return closeBar();
}

// Types the code with one button for each digit: "407" taps bg/btn4, bg/btn0 and bg/btn7. The name
// is the one the reading step stored under, "paper" for the note or "pad" for the diary.
bool Player::typeCode(const std::string& what) {
    std::string code = remembered(what);
    if (code.empty()) return fail("nothing read yet for the " + what + " code");
    for (char d : code)
        if (!tap(std::string("bg/btn") + d)) return false;
    return true;
}

namespace {
struct Colour {
    double r = 0, g = 0, b = 0;
    int n = 0;
    void add(uint32_t p) {
        r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
    }
    // The direction of the mean colour: its hue and saturation, whatever its brightness.
    std::array<double, 3> tone() const {
        // The sums serve as well as the mean, since dividing by n would not change the direction.
        // Sums of (200, 100, 0) and (100, 50, 0) both give about (0.89, 0.45, 0). Pure black has
        // no direction and gives zeros, which avoids a division by zero.
        double l = std::sqrt(r * r + g * g + b * b);
        if (l <= 0) return {0, 0, 0};
        return {r / l, g / l, b / l};
    }
};
double distance(const Colour& a, const Colour& b) {
    auto x = a.tone(), y = b.tone();
    return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
}
// With minMax 0.3 the brightest channel must reach 76.5, so 77 passes and 76 does not. A pixel
// whose three channels are all above 235 is refused.
bool strong(uint32_t p, double minMax) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    return mx >= minMax * 255 && !(mn > 235);  // lit, and not the white of a highlight
}
}  // namespace

// In the dark the light rings each keyhole in a colour: the colours are matched with the keys
// as the item bar shows them.
bool Player::readLight() {
    if (!settle()) return false;
    eng::DisplayObject* light = nullptr;
    std::function<void(eng::DisplayObject*)> find = [&](eng::DisplayObject* o) {
        if (light || !o->visible()) return;
        if (o->name() == "colorlight") light = o;
        if (auto c = o->asContainer())
            for (auto& ch : c->children()) find(ch.get());
    };
    find(&hand_->stage());
    if (!light) return fail("no coloured light is to be seen");
    std::vector<uint32_t> seen;
    // Looked at only here: the sight's renderer and rasters are let go once the colours are read.
    struct LookAway {
        Hand* hand;
        ~LookAway() { hand->lookAway(); }
    } away{hand_};
    if (!hand_->look(seen)) return fail("the screen shows nothing");
    auto pixel = [&](double x, double y) {
        int px = int(x * 2), py = int(y * 2);
        return px >= 0 && py >= 0 && px < kSightWidth && py < kSightHeight ? seen[size_t(py) * kSightWidth + px] : 0u;
    };
    eng::Rect b = light->getBounds(nullptr);
    std::vector<Colour> holes(7);
    for (int i = 0; i < 7; ++i) {
        double cx = b.x + b.width * (i + 0.5) / 7, cy = b.bottom() - 40;
        for (double y = cy - 30; y <= cy + 30; y += 1)
            for (double x = cx - 22; x <= cx + 22; x += 1) {
                uint32_t p = pixel(x, y);
                if (strong(p, 0.3)) holes[i].add(p);
            }
        if (holes[i].n == 0) return fail("keyhole " + std::to_string(i) + " shows no colour");
    }
    if (!tap("bg/backBtn") || !openBar()) return false;  // the keys, as the bar shows them
    std::map<std::string, Colour> keys;
    for (int k = 0; k < 7; ++k) {
        std::string key = "key" + std::to_string(k);
        if (!showIcon(key)) return false;
        auto n = game::ItemManager::getInstance().navigation()->navigatorFor(key);
        if (!hand_->look(seen)) return fail("the screen shows nothing");
        eng::Rect r = n->getBounds(nullptr).intersected({0, 0, 600, 400});
        for (double y = r.y; y < r.bottom(); y += 0.5)
            for (double x = r.x; x < r.right(); x += 0.5) {
                uint32_t p = pixel(x, y);
                int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
                if (strong(p, 0.3) && std::abs(cr - 0xff) + std::abs(cg - 0xfb) + std::abs(cb - 0xe8) > 40)
                    keys[key].add(p);
            }
        if (keys[key].n == 0) return fail(key + " shows no colour");
    }
    // Each keyhole takes the key nearest its colour, the closest pairs first.
    std::set<int> freeHoles = {0, 1, 2, 3, 4, 5, 6};
    holeKey_.clear();
    while (!freeHoles.empty()) {
        double best = std::numeric_limits<double>::max();
        int hole = -1;
        std::string key;
        for (int h : freeHoles)
            for (auto& [k, c] : keys) {
                double d = distance(holes[h], c);
                if (d < best) best = d, hole = h, key = k;
            }
        holeKey_[hole] = key;
        keys.erase(key);
        freeHoles.erase(hole);
    }
    std::string order;
    for (auto& [h, k] : holeKey_) order += (h ? " " : "") + k;
    memory_["keyholes"] = order;
    if (log_) *log_ << "  the light pairs the keyholes, left to right, with " << order << std::endl;
    return closeBar();
}

// Every key into the keyhole of its colour: use it, then tap the keyhole.
bool Player::placeKeys() {
    if (holeKey_.size() != 7) return fail("the keyhole colours have not been read");
    for (auto& [hole, key] : holeKey_) {
        if (!game::Inventory::getInstance().hasItem(key)) continue;  // in its keyhole already
        if (!useItem(key, "use")) return false;
        if (!tap("bg/btn" + std::to_string(hole))) return false;
    }
    return true;
}

bool Player::run(const Step& s) {
    const auto& a = s.args;
    if (s.verb == "language") return tap(language_ + "Btn");
    if (s.verb == "tap") return tap(a[0]);
    if (s.verb == "in") {
        // The screen the route expects, once it has come and rests.
        for (int waits = 0;; ++waits) {
            if (!settle()) return false;
            if (currentScene() == a[0]) return true;
            if (waits == kShowWaits) return fail("the screen is " + currentScene() + ", not " + a[0]);
            hand_->frames(12);
        }
    }
    if (s.verb == "use" || s.verb == "open") return useItem(a[0], s.verb);
    if (s.verb == "combine") {
        if (!zoom(a[0]) || !choose("combine") || !settle()) return false;
        return tapIcon(a[1]) && confirm() && closeBar();
    }
    if (s.verb == "note") return readNote(a[0]);
    if (s.verb == "diary") return readDiary(a[0]);
    if (s.verb == "light") return readLight();
    if (s.verb == "keypad") return typeCode(a[0]);
    if (s.verb == "keyholes") return placeKeys();
    if (s.verb == "bar") return a[0] == "open" ? openBar() : closeBar();
    if (s.verb == "confirm") return confirm();
    if (s.verb == "hint") return askHint(a[0]);
    if (s.verb == "subtitle") {
        if (log_) *log_ << "  says \"" << game::TextContentManager::getInstance().shownText() << "\"" << std::endl;
        return true;
    }
    return fail("unknown step " + s.verb);
}

}  // namespace play
