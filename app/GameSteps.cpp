#include "app/GameSteps.h"

#include <filesystem>
#include <ostream>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "game/managers/GameStatus.h"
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
}

}  // namespace app
