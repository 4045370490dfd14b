#include "app/GameSteps.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/navigation/Navigation.h"
#include "game/navigation/TextLink.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"

namespace app {

namespace {
std::string describe(const game::StatusValue& v) {
    if (v.isUnset()) return "unset";
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isNumber()) {
        std::ostringstream s;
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
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!(std::isalnum((unsigned char)c) || c == '-' || c == '_' || c == '.')) return false;
    return name[0] != '.';
}
}  // namespace

void addGameSteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver, const std::string& outDir) {
    using Args = eng::ScriptRunner::Args;
    runner.addCommand("scene", "scene [EXPECTED-ID]", [](const Args& a, std::ostream& out) {
        auto id = game::SceneManager::getInstance().currentSceneId();
        std::string shown = id ? *id : "LoadScene (placed at start-up)";
        out << "scene: " << shown << "\n";
        if (a.size() > 1 && (id ? *id : "LoadScene") != a[1]) {
            out << "error: expected scene " << a[1] << "\n";
            return false;
        }
        return true;
    });
    runner.addCommand("subtitle", "subtitle [EXPECTED-TEXT]", [](const Args& a, std::ostream& out) {
        std::string text = game::TextContentManager::getInstance().shownText();
        out << "subtitle: \"" << text << "\"\n";
        if (a.size() > 1 && text != a[1]) {
            out << "error: expected subtitle \"" << a[1] << "\"\n";
            return false;
        }
        return true;
    });
    runner.addCommand("say", "say KEY [cn|en]", [](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        if (a.size() > 2) game::GameStatus::getInstance().language = a[2];
        game::TextContentManager::getInstance().updateDiaSubtitle(a[1]);
        out << "say: \"" << game::TextContentManager::getInstance().shownText() << "\"\n";
        return true;
    });
    runner.addCommand("flags", "flags [NAME...]", [](const Args& a, std::ostream& out) {
        auto& s = game::GameStatus::getInstance();
        out << "language: " << s.language << ", game started: " << (s.isGameStated ? "yes" : "no") << "\n";
        if (a.size() > 1) {
            for (size_t i = 1; i < a.size(); ++i) out << a[i] << " = " << describe(s.get(a[i])) << "\n";
        } else {
            for (auto& [k, v] : s.fields()) out << k << " = " << describe(v) << "\n";
        }
        return true;
    });
    runner.addCommand("screenshot", "screenshot NAME", [&driver, outDir](const Args& a, std::ostream& out) {
        if (a.size() < 2 || !safeName(a[1])) {
            out << "error: screenshot needs a plain file name\n";
            return false;
        }
        std::string name = a[1];
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png") name += ".png";
        std::error_code ec;
        std::filesystem::create_directories(outDir, ec);
        std::string path = (std::filesystem::path(outDir) / name).string();
        if (!eng::screenshot(driver.stage(), path)) {
            out << "error: could not write " << path << "\n";
            return false;
        }
        out << "screenshot: " << path << "\n";
        return true;
    });
    addInventorySteps(runner, driver);
}

}  // namespace app

namespace app {

// ---- The inventory: the bar, its items, its links, and the texts it shows ----

namespace {
eng::DisplayObject* findUnder(eng::DisplayObject* from, const std::function<bool(eng::DisplayObject&)>& match) {
    if (!from) return nullptr;
    if (from->visible() && match(*from)) return from;
    if (auto c = from->asContainer())
        for (auto& child : c->children())
            if (auto hit = findUnder(child.get(), match)) return hit;
    return nullptr;
}
}  // namespace

void addInventorySteps(eng::ScriptRunner& runner, eng::HeadlessDriver& driver) {
    using Args = eng::ScriptRunner::Args;
    runner.addCommand("content", "content DIR", [](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        bool ok = eng::ClipLibrary::shared().loadDirectory(a[1]);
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
        bool added = game::ItemManager::getInstance().newItem(a[1]);
        out << "give: " << a[1] << (added ? "" : " (already held)") << "\n";
        return true;
    });
    runner.addCommand("items", "items", [](const Args&, std::ostream& out) {
        out << "items:";
        for (auto& k : game::ItemManager::getInstance().itemList) out << " " << k;
        out << "\n";
        return true;
    });
    runner.addCommand("bar", "bar [open|close]", [&driver](const Args& a, std::ostream& out) {
        auto& items = game::ItemManager::getInstance();
        // Over a screen without a bar (the loader), build it, as a room's arrival does.
        if (!items.itemClip()) items.create();
        using S = game::ItemManager::BarState;
        if (a.size() > 1 && items.itemButton()) {
            bool want = a[1] == "open";
            bool open = items.barState() == S::Open;
            if (want != open && (items.barState() == S::Open || items.barState() == S::Closed)) {
                eng::Point p;
                if (!driver.reachablePoint(items.itemButton(), p)) {
                    out << "error: the item button takes no taps\n";
                    return false;
                }
                driver.tap(p.x, p.y);
            }
        }
        static const char* names[] = {"closed", "opening", "open", "closing"};
        out << "bar: " << names[int(items.barState())] << "\n";
        return true;
    });
    runner.addCommand("item", "item KEY", [&driver](const Args& a, std::ostream& out) {
        auto nav = game::ItemManager::getInstance().navigation();
        auto n = (a.size() > 1 && nav) ? nav->navigatorFor(a[1]) : nullptr;
        eng::Point p;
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
        for (size_t i = 1; i < a.size(); ++i) label += (i > 1 ? " " : "") + a[i];
        eng::DisplayObject* link = nullptr;
        eng::Point p;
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
    runner.addCommand("drag", "drag X1 X2 [Y] [STEPS]", [&driver](const Args& a, std::ostream& out) {
        if (a.size() < 3) return false;
        double x1 = std::stod(a[1]), x2 = std::stod(a[2]);
        double y = a.size() > 3 ? std::stod(a[3]) : 200;
        int steps = a.size() > 4 ? std::max(1, std::stoi(a[4])) : 8;
        driver.move(x1, y);
        driver.press(x1, y);
        for (int i = 1; i <= steps; ++i) driver.move(x1 + (x2 - x1) * i / steps, y);
        driver.release(x2, y);
        out << "drag: " << x1 << " to " << x2 << "\n";
        return true;
    });
    runner.addCommand("text", "text PATH [EXPECTED]", [&driver](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        auto tf = dynamic_cast<eng::TextField*>(driver.findPath(a[1]));
        if (!tf) {
            out << "error: no text field " << a[1] << "\n";
            return false;
        }
        std::string shown = tf->htmlText().empty() ? tf->text() : tf->richText().plainText();
        out << "text: \"" << shown << "\"\n";
        if (a.size() > 2 && shown != a[2]) {
            out << "error: expected \"" << a[2] << "\"\n";
            return false;
        }
        return true;
    });
}

}  // namespace app
