#include "engine/backends/headless/ScriptRunner.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace eng {

namespace {
bool toNumber(const std::string& s, double& v) {
    try {
        size_t used = 0;
        v = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

ScriptRunner::Args ScriptRunner::split(const std::string& line) {
    Args out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

ScriptRunner::ScriptRunner(HeadlessDriver& d) : driver_(d) {
    auto number = [](const Args& a, size_t i, double& v, std::ostream& out) {
        if (i >= a.size() || !toNumber(a[i], v)) {
            out << "error: " << a[0] << " needs a number\n";
            return false;
        }
        return true;
    };
    addCommand("frames", "frames N", [this, number](const Args& a, std::ostream& out) {
        double n;
        if (!number(a, 1, n, out)) return false;
        driver_.advanceFrames(int(n));
        return true;
    });
    addCommand("ms", "ms N", [this, number](const Args& a, std::ostream& out) {
        double n;
        if (!number(a, 1, n, out)) return false;
        driver_.advanceMs(n);
        return true;
    });
    addCommand("idle", "idle [max-frames]", [this](const Args& a, std::ostream& out) {
        double n = 24 * 120;
        if (a.size() > 1 && !toNumber(a[1], n)) return false;
        if (!driver_.runUntilIdle(int(n))) out << "note: still moving\n";
        return true;
    });
    addCommand("tap", "tap PATH", [this](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        if (!driver_.tapPath(a[1])) {
            out << "error: cannot tap " << a[1] << "\n";
            return false;
        }
        return true;
    });
    for (const char* name : {"tapat", "press", "move", "release"}) {
        std::string n = name;
        addCommand(n, n + " X Y", [this, n, number](const Args& a, std::ostream& out) {
            double x, y;
            if (!number(a, 1, x, out) || !number(a, 2, y, out)) return false;
            if (n == "tapat") driver_.tap(x, y);
            else if (n == "press") driver_.press(x, y);
            else if (n == "move") driver_.move(x, y);
            else driver_.release(x, y);
            return true;
        });
    }
    addCommand("key", "key back|home|menu", [this](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        Key k = a[1] == "back" ? Key::Back : a[1] == "home" ? Key::Home : a[1] == "menu" ? Key::Menu : Key::Other;
        driver_.key(k, [&out, name = a[1]](bool prevented) {
            if (prevented) out << "key " << name << ": default suppressed\n";
        });
        return true;
    });
    addCommand("activate", "activate", [this](const Args&, std::ostream&) {
        driver_.setActive(true);
        return true;
    });
    addCommand("deactivate", "deactivate", [this](const Args&, std::ostream&) {
        driver_.setActive(false);
        return true;
    });
    addCommand("fps", "fps N", [this, number](const Args& a, std::ostream& out) {
        double n;
        if (!number(a, 1, n, out)) return false;
        driver_.stage().setFrameRate(n);
        return true;
    });
    addCommand("tree", "tree [PATH]", [this](const Args& a, std::ostream& out) {
        const DisplayObject* from = nullptr;
        if (a.size() > 1 && !(from = driver_.findPath(a[1]))) {
            out << "error: nothing at " << a[1] << "\n";
            return false;
        }
        out << driver_.describe(from);
        return true;
    });
    addCommand("find", "find PATH", [this](const Args& a, std::ostream& out) {
        if (a.size() < 2) return false;
        if (!driver_.findPath(a[1])) {
            out << "error: nothing at " << a[1] << "\n";
            return false;
        }
        return true;
    });
    addCommand("echo", "echo TEXT", [](const Args& a, std::ostream& out) {
        for (size_t i = 1; i < a.size(); ++i) out << (i > 1 ? " " : "") << a[i];
        out << "\n";
        return true;
    });
}

void ScriptRunner::addCommand(const std::string& name, const std::string& usage, Command cmd) {
    commands_[name] = {usage, std::move(cmd)};
}

bool ScriptRunner::runLine(const std::string& line, std::ostream& out) {
    std::string trimmed = line;
    auto hash = trimmed.find('#');
    if (hash != std::string::npos && trimmed.find('"') == std::string::npos) trimmed.resize(hash);
    Args a = split(trimmed);
    if (a.empty()) return true;
    auto it = commands_.find(a[0]);
    if (it == commands_.end()) {
        out << "error: unknown step \"" << a[0] << "\"\n";
        return false;
    }
    return it->second.second(a, out);
}

bool ScriptRunner::run(std::istream& in, std::ostream& out) {
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!runLine(line, out)) {
            out << "script stopped at line " << n << ": " << line << "\n";
            return false;
        }
    }
    return true;
}

std::string ScriptRunner::usage() const {
    std::ostringstream s;
    for (auto& [name, c] : commands_) s << "  " << c.first << "\n";
    return s.str();
}

}  // namespace eng
