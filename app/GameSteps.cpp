/*
 * Gives a headless script the words to drive and inspect the running game: each step is a lambda
 * registered on the ScriptRunner under its name and a usage text. A step gets its words with the
 * command itself in a[0], writes what it saw or an "error:" line to the stream, and returns false
 * when it failed. The steps share no state of their own; they go through the game's singletons,
 * the installed services, or the HeadlessDriver that holds the stage and plays taps and moves.
 * Catalogue steps check that a key exists before asking for its text, and pointer steps ask the
 * driver for a reachable point before tapping. addGameSteps ends by registering the inventory
 * steps too, so one call sets up both groups.
 */
#include "app/GameSteps.h"

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/services/Services.h"
#include "game/Main.h"
#include "game/Scene.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/navigation/Navigation.h"
#include "game/navigation/TextLink.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/utils/SoundManager.h"
#include "game/scenes/PlayableScene.h"

namespace app {

namespace {
// Tests the kinds in turn and treats what is left as a list, calling itself for each element: a
// list of true and 3 gives [true, 3], an empty one []. Texts are quoted so that the password
// "012345" can be told from a number.
std::string describe(const game::StatusValue& v) {
    if (v.isUnset()) return "unset";
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isNumber()) {
        std::ostringstream s;
        // The stream's default precision keeps six significant digits, so 1234567 prints as
        // 1.23457e+06. The stored value is not affected.
        s << v.asNumber();
        return s.str();
    }
    if (v.isText()) return "\"" + v.asText() + "\"";
    std::string out = "[";
    for (size_t i = 0; i < v.asList().size(); ++i) out += (i ? ", " : "") + describe(v.asList()[i]);
    return out + "]";
}

// Only plain names below the output folder: no way out of it.
bool safeName(const std::string& name) {
    // The limit is on the name as given: screenshot adds ".png" afterwards, so a file name can
    // reach 104 characters.
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!(std::isalnum((unsigned char)c) || c == '-' || c == '_' || c == '.')) return false;
    // Refusing a leading dot rules out "." and "..", and the character check above has already
    // refused slashes, so the name cannot lead to another folder. Dots further on, as in "a..b",
    // are harmless without a separator.
    return name[0] != '.';
}


// The screen shown: the one the scene manager switched to, else the one placed on the scene
// layer at start-up (the loader); none while the layer is empty.
std::optional<std::string> shownScene(eng::HeadlessDriver& driver, bool& switched) {
    // Set on every path, so the caller's flag is right whichever source answers, also when none
    // does.
    switched = false;
    if (auto id = game::SceneManager::getInstance().currentSceneId()) {
        switched = true;
        return id;
    }
    // Start-up scenes are put straight on the scene layer without the manager, so they are looked
    // for in the display tree: a Main among the stage's children, then the first Scene on its
    // layer with an id. Scenes with an empty id are passed over.
    for (auto& child : driver.stage().children())
        if (auto root = dynamic_cast<game::Main*>(child.get()); root && root->sceneStage())
            for (auto& s : root->sceneStage()->children())
                if (auto scene = dynamic_cast<game::Scene*>(s.get()); scene && !scene->id().empty())
                    return scene->id();
    return std::nullopt;
}

// Runs a catalogue lookup in the given language (the record's when empty), leaving the record's
// language as it was.
template <class F>
std::string inLanguage(const std::string& language, F lookup) {
    auto& status = game::GameStatus::getInstance();
    // The lookups read the language from the shared record, so it is swapped for the length of the
    // call and put back. The lookup has to return finished text: anything it left to be evaluated
    // later would see the old language again.
    std::string kept = status.language;
    if (!language.empty()) status.language = language;
    std::string text = lookup();
    status.language = kept;
    return text;
}

// Whether an entry of that key exists in a group of the catalogues ("labels", "subtitle/dia").
bool catalogueHas(std::string_view group, const std::string& key) {
    // Walks down one path segment per turn: "subtitle/dia" first takes the child "subtitle",
    // leaving "dia", then "dia", leaving nothing, which ends the loop. A group that does not exist
    // needs no check of its own, because in pugixml a child of a null node is again a null node
    // and the final test is then false.
    pugi::xml_node node = game::TextContentManager::getInstance().xmllist();
    while (!group.empty()) {
        size_t slash = group.find('/');
        // The segment is copied into a string because a string_view is not null-terminated and
        // child() takes a C string.
        node = node.child(std::string(group.substr(0, slash)).c_str());
        group = slash == std::string_view::npos ? std::string_view() : group.substr(slash + 1);
    }
    return !key.empty() && node.child(key.c_str());
}

// An item key of the catalogue, or a mixture of two ("meat^wine").
bool knownItem(const std::string& key) {
    // Splits at the first caret and calls itself on the rest, so each part must be an item by
    // itself. "meat^" is refused, because the part after the caret is an empty key.
    size_t caret = key.find('^');
    if (caret == std::string::npos) return catalogueHas("items", key);
    return catalogueHas("items", key.substr(0, caret)) && knownItem(key.substr(caret + 1));
}

}  // namespace

// The steps keep a reference to the driver, so it must outlive the runner's use of them; outDir is
// copied into the screenshot step and may go away.
void addGameSteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver, const std::string& outDir) {
    using Args = eng::ScriptRunner::Args;
    runner.addCommand("scene", "scene [EXPECTED-ID]", [&driver](const Args& a, std::ostream& out) {
        bool switched = false;
        auto id = shownScene(driver, switched);
        if (!id) {
            out << "scene: none\n";
            // Having no scene is a plain answer when none was expected; it fails the step only
            // when an id was given.
            if (a.size() > 1) {
                out << "error: scene: expected " << a[1] << ", but no scene is current\n";
                return false;
            }
            return true;
        }
        out << "scene: " << *id << (switched ? "" : " (placed at start-up)") << "\n";
        if (a.size() > 1 && *id != a[1]) {
            out << "error: scene: expected " << a[1] << "\n";
            return false;
        }
        return true;
    });
    runner.addCommand("subtitle", "subtitle [EXPECTED-TEXT]", [](const Args& a, std::ostream& out) {
        std::string text = game::TextContentManager::getInstance().shownText();
        // Printed before the comparison, so that a failed expectation shows the actual text beside
        // the expected one.
        out << "subtitle: \"" << text << "\"\n";
        if (a.size() > 1 && text != a[1]) {
            out << "error: subtitle: expected \"" << a[1] << "\"\n";
            return false;
        }
        return true;
    });
    runner.addCommand("say", "say KEY [cn|en]", [](const Args& a, std::ostream& out) {
        // Checked before anything changes: an unknown key leaves both the language and the
        // subtitle as they were.
        if (!catalogueHas("subtitle/dia", a[1])) {
            out << "error: say: no room line \"" << a[1] << "\" in the subtitle catalogue\n";
            return false;
        }
        // Unlike item and label, this sets the record's language for good, so later steps see it
        // too. It has to come before the update, which picks the text to show.
        if (a.size() > 2) game::GameStatus::getInstance().language = a[2];
        game::TextContentManager::getInstance().updateDiaSubtitle(a[1]);
        out << "say: \"" << game::TextContentManager::getInstance().shownText() << "\"\n";
        return true;
    });
    runner.addCommand("item", "item KEY [cn|en]", [](const Args& a, std::ostream& out) {
        if (!knownItem(a[1])) {
            out << "error: item: no item \"" << a[1] << "\" in the item catalogue\n";
            return false;
        }
        // Settled here rather than left empty for inLanguage, because the output names the
        // language that was used.
        std::string lang = a.size() > 2 ? a[2] : game::GameStatus::getInstance().language;
        std::string name =
            inLanguage(lang, [&] { return game::TextContentManager::getInstance().getItemName(a[1]); });
        out << "item " << a[1] << " (" << lang << "): \"" << name << "\"\n";
        return true;
    });
    runner.addCommand("label", "label KEY [cn|en]", [](const Args& a, std::ostream& out) {
        if (!catalogueHas("labels", a[1])) {
            out << "error: label: no label \"" << a[1] << "\" in the label catalogue\n";
            return false;
        }
        std::string lang = a.size() > 2 ? a[2] : game::GameStatus::getInstance().language;
        std::string text = inLanguage(lang, [&] { return game::TextContentManager::getInstance().getLabel(a[1]); });
        out << "label " << a[1] << " (" << lang << "): \"" << text << "\"\n";
        return true;
    });
    runner.addCommand("flags", "flags [NAME...]", [](const Args& a, std::ostream& out) {
        auto& s = game::GameStatus::getInstance();
        // All names are checked before the first value is printed, so one wrong name gives the
        // error alone and no partial list.
        for (size_t i = 1; i < a.size(); ++i)
            if (!s.hasField(a[i])) {
                out << "error: flags: the progress record has no field \"" << a[i] << "\"\n";
                return false;
            }
        out << "language: " << s.language << ", game started: " << (s.isGameStated ? "yes" : "no") << "\n";
        if (a.size() > 1) {
            for (size_t i = 1; i < a.size(); ++i) out << a[i] << " = " << describe(s.field(a[i])) << "\n";
        } else {
            for (auto& [k, v] : s.fields()) out << k << " = " << describe(v) << "\n";
        }
        return true;
    });
    runner.addCommand("newrecord", "newrecord", [](const Args&, std::ostream& out) {
        game::GameStatus::reset();
        // Fetched after the reset, so the password printed belongs to the fresh record.
        auto& s = game::GameStatus::getInstance();
        out << "record: fresh, paper password " << s.pswdOnPaper() << "\n";
        return true;
    });
    runner.addCommand("seed", "seed N", [&driver](const Args& a, std::ostream& out) {
        // The upper bound is what makes the cast to uint32_t below lossless.
        auto n = eng::ScriptRunner::wholeNumber(a[0], a[1], 0, UINT32_MAX, out);
        if (!n) return false;
        driver.runtime().seed(uint32_t(*n));
        out << "seed: " << *n << "\n";
        return true;
    });
    runner.addCommand("sound", "sound [ID]", [](const Args& a, std::ostream& out) {
        auto& sm = game::SoundManager::getInstance();
        // Shared by the single and the full listing. It shows the sound's own setting beside the
        // volume the manager works out for it, so a quiet sound can be traced to itself or to the
        // parent named at the end.
        auto line = [&](const std::shared_ptr<game::SoundItem>& item) {
            auto parent = item->getParent();
            out << "sound " << item->getId() << ": own " << item->getOwnST() << ", applied "
                << sm.appliedVolume(item);
            if (parent) out << " (under " << parent->getId() << ")";
            out << "\n";
        };
        if (a.size() > 1) {
            auto item = sm.getSoundById(a[1]);
            if (!item) {
                out << "error: sound: no sound \"" << a[1] << "\" is registered (registered:";
                for (auto& s : sm.sounds()) out << " " << s->getId();
                out << ")\n";
                return false;
            }
            line(item);
            return true;
        }
        for (auto& s : sm.sounds()) line(s);
        return true;
    });
    runner.addCommand("audiolog", "audiolog [clear]", [](const Args& a, std::ostream& out) {
        // Only the silent service keeps a log of what was asked of it; with another audio service
        // the cast gives null and the step fails.
        auto silent = dynamic_cast<eng::SilentAudioService*>(eng::services().audio.get());
        if (!silent) {
            out << "error: audiolog: the audio here is not the recording one\n";
            return false;
        }
        auto lines = silent->log();
        if (lines.empty()) out << "audio: (nothing)\n";
        for (auto& l : lines) out << "audio: " << l << "\n";
        // Clearing comes after printing, so "audiolog clear" still shows the events it drops. The
        // second word is not compared: whatever it is, it clears.
        if (a.size() > 1) silent->clearEvents();
        return true;
    });
    runner.addCommand("screenshot", "screenshot NAME", [&driver, outDir](const Args& a, std::ostream& out) {
        if (!safeName(a[1])) {
            out << "error: screenshot: \"" << a[1] << "\" is not a plain file name (letters, digits, - _ .)\n";
            return false;
        }
        std::string name = a[1];
        // The length test comes first because size() - 4 would wrap round for a shorter name. The
        // match is case-sensitive: "room" becomes "room.png" and "room.PNG" becomes
        // "room.PNG.png".
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png") name += ".png";
        std::error_code ec;
        // The error code keeps this from throwing. It is not looked at, since a folder that could
        // not be made shows up as a failed write just below.
        std::filesystem::create_directories(outDir, ec);
        std::string path = (std::filesystem::path(outDir) / name).string();
        if (!eng::screenshot(driver.stage(), path)) {
            out << "error: could not write " << path << "\n";
            return false;
        }
        out << "screenshot: " << path << "\n";
        return true;
    });

    // Steps for the rooms: set progress fields, enter a room directly, list what can be tapped.
    runner.addCommand("setflag", "setflag NAME VALUE", [](const Args& a, std::ostream& out) {
        if (a.size() != 3) {
            out << "error: setflag needs a name and a value\n";
            return false;
        }
        auto& s = game::GameStatus::getInstance();
        // A mistyped name is refused here and never reaches setField.
        if (!s.hasField(a[1])) {
            out << "error: the record has no field " << a[1] << "\n";
            return false;
        }
        const std::string& v = a[2];
        char* end = nullptr;
        // A value counts as a number only if strtod used up the whole of it and the result is
        // finite: "12abc" and "1e999" stay texts. The test for an empty value is needed because
        // strtod stops at the end of "" too and would make it 0. The field's present kind matters
        // only when it is a text; a field holding a number becomes a boolean when given "true".
        double number = std::strtod(v.c_str(), &end);
        // A field that holds a text keeps holding one ("012345" stays a password, not 12345).
        if (s.field(a[1]).isText()) s.setField(a[1], v);
        else if (v == "true" || v == "false") s.setField(a[1], v == "true");
        else if (!v.empty() && end && *end == 0 && std::isfinite(number)) s.setField(a[1], number);
        else s.setField(a[1], v);
        // Read back from the record rather than echoed, so the output shows which kind the value
        // was stored as.
        out << a[1] << " = " << describe(s.field(a[1])) << "\n";
        return true;
    });
    runner.addCommand("enter", "enter ROOM [INTRO-ID] [ENTRY-ARGUMENT]", [](const Args& a, std::ostream& out) {
        if (a.size() < 2 || a.size() > 4) {
            out << "error: enter needs a room and at most an intro id and an entry argument\n";
            return false;
        }
        auto& registry = game::SceneRegistry::getInstance();
        // The name is tried as given first, then with the house package in front, so a room can be
        // called by its short name.
        std::string name = registry.has(a[1]) ? a[1] : game::SceneRegistry::kHousePackage + a[1];
        if (!registry.has(name)) {
            out << "error: no scene called " << a[1] << "\n";
            return false;
        }
        std::string in = a.size() > 2 ? a[2] : "";
        auto scene = registry.create(name, a.size() > 3 ? a[3] : "");
        // The scene is built before the manager is asked, and the manager may refuse while another
        // switch runs. The step then fails and this scene is not entered.
        if (!game::SceneManager::getInstance().switchDirect(scene, "", in)) {
            out << "error: a switch is still running\n";
            return false;
        }
        out << "enter: " << scene->id() << " by INTRO" << in << "\n";
        return true;
    });
    runner.addCommand("hotspots", "hotspots", [](const Args&, std::ostream& out) {
        // The cast also gives null for a current scene that is not a PlayableScene, so such a
        // screen is reported as no room.
        auto scene = std::dynamic_pointer_cast<game::PlayableScene>(game::SceneManager::getInstance().inScene());
        if (!scene || !scene->stage()) {
            out << "error: no room is shown\n";
            return false;
        }
        out << "hotspots of " << scene->id() << ":";
        // Objects taken off the display list or hidden stay registered, so both are filtered out
        // here. Only the object's own visible flag is tested, not those of the containers above
        // it.
        for (auto& r : scene->registeredObject())
            if (r.object->parent() && r.object->visible()) out << " " << r.object->name();
        out << "\n";
        return true;
    });
    addInventorySteps(runner, driver);
}

}  // namespace app

namespace app {

// ---- The inventory: the bar, its items, its links, and the texts it shows ----

namespace {
// Searches depth first, a parent before its children and children in list order, and returns the
// first match or null. A hidden object ends its whole branch, so nothing inside a hidden container
// is found.
eng::DisplayObject* findUnder(eng::DisplayObject* from, const std::function<bool(eng::DisplayObject&)>& match) {
    if (!from) return nullptr;
    if (from->visible() && match(*from)) return from;
    if (auto c = from->asContainer())
        for (auto& child : c->children())
            if (auto hit = findUnder(child.get(), match)) return hit;
    return nullptr;
}
}  // namespace

// The drag step also keeps a reference to the runner itself, so the runner must stay where it is
// once these steps are registered.
void addInventorySteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver) {
    using Args = eng::ScriptRunner::Args;
    runner.addCommand("content", "content DIR", [](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        bool ok = eng::ClipLibrary::shared().loadDirectory(a[1]);
        // Problems while loading are mentioned but do not fail the step, so a script goes on with
        // the clips that could be read.
        out << "content: " << a[1] << (ok ? "" : " (with problems, see the trace)") << "\n";
        return true;
    });
    runner.addCommand("touch", "touch", [](const Args&, std::ostream& out) {
        eng::services().app->noteTouch();
        out << "touch: the screen is operated by finger\n";
        return true;
    });
    runner.addCommand("give", "give KEY", [](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        // An item already held is reported and the step still succeeds.
        bool added = game::ItemManager::getInstance().newItem(a[1]);
        out << "give: " << a[1] << (added ? "" : " (already held)") << "\n";
        return true;
    });
    runner.addCommand("items", "items", [](const Args&, std::ostream& out) {
        out << "items:";
        for (auto& k : game::Inventory::getInstance().itemList) out << " " << k;
        out << "\n";
        return true;
    });
    runner.addCommand("bar", "bar [open|close]", [&driver](const Args& a, std::ostream& out) {
        auto& items = game::ItemManager::getInstance();
        // Over a screen without a bar (the loader), build it, as a room's arrival does.
        if (!items.itemClip()) items.create();
        using S = game::ItemManager::BarState;
        // Without a word, or without a button to tap, the step just reports the state.
        if (a.size() > 1 && items.itemButton()) {
            // Every word other than "open" is taken as a wish to close.
            bool want = a[1] == "open";
            bool open = items.barState() == S::Open;
            // Taps only a bar at rest in the other state. While it is opening or closing the wish
            // is dropped, and the state printed below tells the script so.
            if (want != open && (items.barState() == S::Open || items.barState() == S::Closed)) {
                eng::Point p;
                if (!driver.reachablePoint(items.itemButton(), p)) {
                    out << "error: the item button takes no taps\n";
                    return false;
                }
                driver.tap(p.x, p.y);
            }
        }
        // Indexed by the value of BarState, so the order here must follow the order of that enum.
        static const char* names[] = {"closed", "opening", "open", "closing"};
        out << "bar: " << names[int(items.barState())] << "\n";
        return true;
    });
    runner.addCommand("tapitem", "tapitem KEY", [&driver](const Args& a, std::ostream& out) {
        auto nav = game::ItemManager::getInstance().navigation();
        auto n = (a.size() > 1 && nav) ? nav->navigatorFor(a[1]) : nullptr;
        eng::Point p;
        // The null test comes first, so the driver is asked only about an item that is in the
        // strip; p is used only once the driver has filled it in.
        if (!n || !driver.reachablePoint(n, p)) {
            out << "error: no item " << (a.size() > 1 ? a[1] : "") << " to tap in the strip\n";
            return false;
        }
        driver.tap(p.x, p.y);
        out << "item: " << a[1] << "\n";
        return true;
    });
    runner.addCommand("choose", "choose LABEL", [&driver](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        std::string label;
        // A label may have several words: "choose New Game" arrives as two arguments and is joined
        // again with single spaces.
        for (size_t i = 1; i < a.size(); ++i) label += (i > 1 ? " " : "") + a[i];
        eng::DisplayObject* link = nullptr;
        eng::Point p;
        // The result of the search is not used: the match itself stores the link and its point in
        // the captured variables. Reachability is part of the match, so a link with the right
        // label or id that cannot be tapped is passed over and the search goes on to the next one.
        findUnder(&driver.stage(), [&](eng::DisplayObject& o) {
            auto l = dynamic_cast<game::TextLink*>(&o);
            if (l && (l->label() == label || l->id == label) && driver.reachablePoint(l, p)) link = l;
            return link != nullptr;
        });
        if (!link) {
            out << "error: no link \"" << label << "\" takes a tap\n";
            return false;
        }
        driver.tap(p.x, p.y);
        out << "choose: " << label << "\n";
        return true;
    });
    runner.addCommand("drag", "drag X1 X2 [Y] [STEPS]", [&driver, &runner](const Args& a, std::ostream& out) {
        using R = eng::ScriptRunner;
        // Every argument is checked before the pointer moves, so a bad number cannot leave a press
        // without its release.
        auto x1 = R::number(a[0], a[1], -R::kMaxCoordinate, R::kMaxCoordinate, out);
        if (!x1) return false;
        auto x2 = R::number(a[0], a[2], -R::kMaxCoordinate, R::kMaxCoordinate, out);
        if (!x2) return false;
        auto y = a.size() > 3 ? R::number(a[0], a[3], -R::kMaxCoordinate, R::kMaxCoordinate, out)
                              : std::optional<double>(200);
        if (!y) return false;
        auto steps = a.size() > 4 ? R::wholeNumber(a[0], a[4], 1, R::kMaxStepFrames, out)
                                  : std::optional<int64_t>(8);
        if (!steps) return false;
        // One frame for the press, one per step of the way, one for the release.
        if (!runner.framesLeft(a[0], *steps + 3, out)) return false;
        // Brings the pointer to the start before the press. This is the third frame in steps + 3:
        // with the default of 8 steps, one move, one press, eight moves and one release make 11.
        driver.move(*x1, *y);
        driver.press(*x1, *y);
        // Even steps along a straight line, counted from 1 so that the last one ends at X2, where
        // the release happens: 100 to 300 in 8 steps goes 125, 150 and so on up to 300. Steps is
        // at least 1, so the division is sound.
        for (int64_t i = 1; i <= *steps; ++i) driver.move(*x1 + (*x2 - *x1) * double(i) / double(*steps), *y);
        driver.release(*x2, *y);
        out << "drag: " << *x1 << " to " << *x2 << "\n";
        return true;
    });
    runner.addCommand("text", "text PATH [EXPECTED]", [&driver](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        // A path that leads nowhere and one that leads to another kind of object both end as null
        // here and share one error.
        auto tf = dynamic_cast<eng::TextField*>(driver.findPath(a[1]));
        if (!tf) {
            out << "error: no text field " << a[1] << "\n";
            return false;
        }
        // A field set with markup is compared by its plain text, so the expected text is written
        // without tags.
        std::string shown = tf->htmlText().empty() ? tf->text() : tf->richText().plainText();
        out << "text: \"" << shown << "\"\n";
        // Only a[2] is compared, not the words joined as in choose, so an expected text with
        // spaces has to arrive as one argument.
        if (a.size() > 2 && shown != a[2]) {
            out << "error: expected \"" << a[2] << "\"\n";
            return false;
        }
        return true;
    });
}

}  // namespace app
