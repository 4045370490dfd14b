#include "app/GameSteps.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/PlayableScene.h"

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
            for (size_t i = 1; i < a.size(); ++i) out << a[i] << " = " << describe(s.field(a[i])) << "\n";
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

    // Steps for the rooms: set progress fields, enter a room directly, list what can be tapped.
    runner.addCommand("setflag", "setflag NAME true|false|NUMBER|TEXT", [](const Args& a, std::ostream& out) {
        if (a.size() != 3) {
            out << "error: setflag needs a name and a value\n";
            return false;
        }
        auto& s = game::GameStatus::getInstance();
        if (!s.hasField(a[1])) {
            out << "error: the record has no field " << a[1] << "\n";
            return false;
        }
        const std::string& v = a[2];
        char* end = nullptr;
        double number = std::strtod(v.c_str(), &end);
        if (v == "true" || v == "false") s.setField(a[1], v == "true");
        else if (!v.empty() && end && *end == 0 && std::isfinite(number)) s.setField(a[1], number);
        else s.setField(a[1], v);
        out << a[1] << " = " << describe(s.field(a[1])) << "\n";
        return true;
    });
    runner.addCommand("enter", "enter ROOM [INTRO-ID] [ENTRY-ARGUMENT]", [](const Args& a, std::ostream& out) {
        if (a.size() < 2 || a.size() > 4) {
            out << "error: enter needs a room and at most an intro id and an entry argument\n";
            return false;
        }
        auto& registry = game::SceneRegistry::getInstance();
        std::string name = registry.has(a[1]) ? a[1] : game::SceneRegistry::kHousePackage + a[1];
        if (!registry.has(name)) {
            out << "error: no scene called " << a[1] << "\n";
            return false;
        }
        std::string in = a.size() > 2 ? a[2] : "";
        auto scene = registry.create(name, a.size() > 3 ? a[3] : "");
        if (!game::SceneManager::getInstance().switchDirect(scene, "", in)) {
            out << "error: a switch is still running\n";
            return false;
        }
        out << "enter: " << scene->id() << " by INTRO" << in << "\n";
        return true;
    });
    runner.addCommand("hotspots", "hotspots", [](const Args&, std::ostream& out) {
        auto scene = std::dynamic_pointer_cast<game::PlayableScene>(game::SceneManager::getInstance().inScene());
        if (!scene || !scene->stage()) {
            out << "error: no room is shown\n";
            return false;
        }
        out << "hotspots of " << scene->id() << ":";
        for (auto& r : scene->registeredObject())
            if (r.object->parent() && r.object->visible()) out << " " << r.object->name();
        out << "\n";
        return true;
    });
}

}  // namespace app
