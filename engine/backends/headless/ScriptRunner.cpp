/*
 * Runs a script of text steps against a HeadlessDriver. run() cuts the input into lines, and
 * runLine() drops the comment, splits the rest into arguments and looks up the command by the
 * first. The usage text given with each command is also its grammar: parseUsage() reads it once,
 * and fits() checks every call against it before the handler runs, so handlers index their
 * required arguments without asking. Handlers check numbers and ranges themselves, write errors to
 * the stream and answer false, which stops the script. Frames are counted from the script's start
 * against a bound.
 */
#include "engine/backends/headless/ScriptRunner.h"
#include "engine/text/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace eng {

namespace {

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string show(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Whether a tap that lands on t reaches o: t is o or inside it, or a container holding o.
bool insideOf(const DisplayObject* t, const DisplayObject* o) {
    // A null t passes both loops without being followed and answers false.
    for (const DisplayObject* a = t; a; a = a->parent())
        if (a == o) return true;
    // The stage has no parent and does not count as a container here: it holds everything, so a
    // tap landing on it would otherwise seem to reach any object.
    for (const DisplayObject* a = o; a; a = a->parent())
        if (a == t && t->parent()) return true;
    return false;
}

// The names from the stage down to the object ("(a clip)" for an unnamed one).
std::string nameOf(const DisplayObject* t) {
    if (!t || !t->parent()) return "nothing (the stage)";
    std::string path;
    // Walking upward, each name is put in front of the path so far; the stage itself is left out.
    for (const DisplayObject* a = t; a && a->parent(); a = a->parent())
        path = (a->name().empty() ? std::string("(unnamed)") : a->name()) + (path.empty() ? "" : "/" + path);
    return "\"" + path + "\"";
}

}  // namespace

std::optional<int64_t> ScriptRunner::wholeNumber(const std::string& step, const std::string& text, int64_t lo,
                                                 int64_t hi, std::ostream& out) {
    int64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [end, ec] = std::from_chars(b, e, v);
    // from_chars takes no leading space or "+", and end != e refuses a tail as in "12x". Too many
    // digits still end at e, so such a number passes here and is reported below as out of range,
    // not as unreadable.
    if (text.empty() || end != e || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        out << "error: " << step << ": \"" << text << "\" is not a whole number\n";
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
        out << "error: " << step << ": " << text << " is out of range (" << lo << " to " << hi << ")\n";
        return std::nullopt;
    }
    return v;
}

std::optional<double> ScriptRunner::number(const std::string& step, const std::string& text, double lo, double hi,
                                           std::ostream& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    // Decimal only: neither hex nor a leading "+".
    DecimalRead r = readDecimal(b, e);
    double v = r.value;
    bool read = !text.empty() && r.end == e && (r.ok || r.outOfRange);
    // NaN needs its own test: it compares false with both lo and hi and would pass the range
    // check.
    if (!read || std::isnan(v)) {
        out << "error: " << step << ": \"" << text << "\" is not a number\n";
        return std::nullopt;
    }
    if (r.outOfRange || !std::isfinite(v) || v < lo || v > hi) {
        out << "error: " << step << ": " << text << " is out of range (" << show(lo) << " to " << show(hi)
            << ")\n";
        return std::nullopt;
    }
    return v;
}

// A quote only switches whether blanks separate, so it may stand inside a word: a"b c"d is the one
// argument ab cd. There is no escape for a quote, and an unclosed one runs to the end of the line.
// Outside quotes '\r' separates too, so lines ending in CRLF work.
ScriptRunner::Args ScriptRunner::split(const std::string& line) {
    Args out;
    std::string cur;
    // any says that an argument has begun, even with nothing in cur: this is how "" becomes an
    // empty argument while a run of spaces gives none.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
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

bool ScriptRunner::framesLeft(const std::string& step, int64_t n, std::ostream& out) const {
    uint64_t used = driver_.stage().framesRun() - scriptStartFrame_;
    // Steps such as tap run their frame without asking here, so used can be past the bound
    // already; left is then 0. With a bound of 100 and 98 used, a request for 3 is refused and one
    // for 2 passes.
    int64_t left = used >= uint64_t(maxScriptFrames_) ? 0 : maxScriptFrames_ - int64_t(used);
    if (n > left) {
        out << "error: " << step << ": " << n << " more frames would pass the script's bound of "
            << maxScriptFrames_ << " frames (" << used << " run)\n";
        return false;
    }
    return true;
}

bool ScriptRunner::advanceFrames(const std::string& step, int64_t n, std::ostream& out) {
    // The whole count is checked first, so a refused step has run none of its frames.
    if (!framesLeft(step, n, out)) return false;
    driver_.advanceFrames(int(n));
    return true;
}

// The bound asked for is capped at kMaxScriptFrames. The handlers that drive the stage capture
// this, so they are tied to this very object and must not outlive it.
ScriptRunner::ScriptRunner(HeadlessDriver& d, int64_t maxScriptFrames)
    : driver_(d), scriptStartFrame_(d.stage().framesRun()), maxScriptFrames_(std::min(maxScriptFrames, kMaxScriptFrames)) {
    addCommand("frames", "frames N", [this](const Args& a, std::ostream& out) {
        auto n = wholeNumber(a[0], a[1], 0, kMaxStepFrames, out);
        return n && advanceFrames(a[0], *n, out);
    });
    addCommand("ms", "ms N", [this](const Args& a, std::ostream& out) {
        auto ms = number(a[0], a[1], 0, kMaxStepMs, out);
        if (!ms) return false;
        // The frames it takes at the current rate, which may be anything from 0.001 to 1000 fps.
        double frames = std::ceil(*ms / driver_.stage().frameIntervalMs() - 1e-9);
        // advanceMs has no bound of its own, so its frames are counted beforehand, as it will run
        // them. At 24 fps, 1000 ms are 24 frames, and the 1e-9 keeps a rounding error from making
        // them 25. The count stays a double until both limits are checked, so a huge one is never
        // cast.
        if (frames > double(kMaxStepFrames)) {
            out << "error: ms: " << a[1] << " ms are " << show(frames) << " frames at "
                << show(driver_.stage().frameRate()) << " fps, more than a step may run (" << kMaxStepFrames
                << ")\n";
            return false;
        }
        uint64_t used = driver_.stage().framesRun() - scriptStartFrame_;
        if (double(used) + frames > double(maxScriptFrames_)) {
            out << "error: ms: " << show(frames) << " more frames would pass the script's bound of "
                << maxScriptFrames_ << " frames (" << used << " run)\n";
            return false;
        }
        driver_.advanceMs(*ms);
        return true;
    });
    addCommand("idle", "idle [MAX-FRAMES]", [this](const Args& a, std::ostream& out) {
        int64_t max = 24 * 120;
        if (a.size() > 1) {
            auto n = wholeNumber(a[0], a[1], 1, kMaxStepFrames, out);
            if (!n) return false;
            max = *n;
        }
        // The loop is here and not left to runUntilIdle() so that each frame is charged to the
        // script's bound. Not coming to rest is a note, and the script goes on; passing the bound
        // is an error.
        for (int64_t i = 0; i < max; ++i) {
            if (!advanceFrames(a[0], 1, out)) return false;
            if (driver_.idle()) return true;
        }
        out << "note: still moving after " << plural(size_t(max), "frame") << "\n";
        return true;
    });
    addCommand("tap", "tap PATH", [this](const Args& a, std::ostream& out) {
        DisplayObject* o = driver_.findPath(a[1]);
        if (!o) {
            out << "error: tap: nothing at " << a[1] << "\n";
            return false;
        }
        Point p;
        if (!driver_.reachablePoint(o, p)) {
            out << "error: tap: " << a[1] << " cannot be reached by the pointer (hidden, covered or off the stage)\n";
            return false;
        }
        // Where a player aims: the middle. When something else takes a tap there, say what.
        Rect b = o->getBounds(&driver_.stage());
        // The bounds are taken in the stage's coordinates, so the centre can be handed to targetAt
        // as it is.
        Point centre{b.x + b.width / 2, b.y + b.height / 2};
        if (DisplayObject* t = driver_.stage().targetAt(centre); !insideOf(t, o))
            out << "note: tap: at the centre of " << a[1] << " (" << int(centre.x) << ", " << int(centre.y) << ") "
                << nameOf(t) << " takes the tap; tapped at (" << int(p.x) << ", " << int(p.y) << ")\n";
        // The tap comes after the note, since the frame it runs may move or remove the objects the
        // note names. It goes to the reachable point, whatever covers the centre.
        driver_.tap(p.x, p.y);
        return true;
    });
    for (const char* name : {"tapat", "press", "move", "release"}) {
        // Each handler keeps its own copy of the name, by which the shared body picks the driver
        // call.
        std::string n = name;
        addCommand(n, n + " X Y", [this, n](const Args& a, std::ostream& out) {
            auto x = number(a[0], a[1], -kMaxCoordinate, kMaxCoordinate, out);
            if (!x) return false;
            auto y = number(a[0], a[2], -kMaxCoordinate, kMaxCoordinate, out);
            if (!y) return false;
            if (n == "tapat") driver_.tap(*x, *y);
            else if (n == "press") driver_.press(*x, *y);
            else if (n == "move") driver_.move(*x, *y);
            else driver_.release(*x, *y);
            return true;
        });
    }
    addCommand("wheel", "wheel X Y STEPS", [this](const Args& a, std::ostream& out) {
        auto x = number(a[0], a[1], -kMaxCoordinate, kMaxCoordinate, out);
        if (!x) return false;
        auto y = number(a[0], a[2], -kMaxCoordinate, kMaxCoordinate, out);
        if (!y) return false;
        auto steps = number(a[0], a[3], -100, 100, out);
        if (!steps) return false;
        driver_.wheel(*x, *y, *steps);
        return true;
    });
    addCommand("key", "key back|home|menu", [this](const Args& a, std::ostream& out) {
        // Menu needs no test: fits() has already refused a word that is not among the three in the
        // usage.
        Key k = a[1] == "back" ? Key::Back : a[1] == "home" ? Key::Home : Key::Menu;
        // The callback refers to out, the stream of this one step, so it must be called before the
        // step ends; key() runs the frame right after posting.
        driver_.key(k, [&out, name = a[1]](bool prevented) {
            if (prevented) out << "key " << name << ": default suppressed\n";
        });
        return true;
    });
    // Tab is the key that is held: it comes down with one step and up with another.
    for (const char* name : {"keydown", "keyup"}) {
        std::string n = name;
        addCommand(n, n + " tab", [this, n](const Args& a, std::ostream& out) {
            // The usage holds a plain word without '|', which fits() takes as free text, so the
            // word is checked here.
            if (a[1] != "tab") {
                out << "error: " << n << ": only tab is held, not \"" << a[1] << "\" (use key " << a[1] << ")\n";
                return false;
            }
            if (n == "keydown") driver_.key(Key::Tab);
            else driver_.keyUp(Key::Tab);
            return true;
        });
    }
    addCommand("activate", "activate", [this](const Args&, std::ostream&) {
        driver_.setActive(true);
        return true;
    });
    addCommand("deactivate", "deactivate", [this](const Args&, std::ostream&) {
        driver_.setActive(false);
        return true;
    });
    addCommand("fps", "fps N", [this](const Args& a, std::ostream& out) {
        auto n = number(a[0], a[1], kMinFps, kMaxFps, out);
        if (!n) return false;
        driver_.stage().setFrameRate(*n);
        return true;
    });
    addCommand("tree", "tree [PATH]", [this](const Args& a, std::ostream& out) {
        // Left null without a path, which describe() takes as the whole stage.
        const DisplayObject* from = nullptr;
        if (a.size() > 1 && !(from = driver_.findPath(a[1]))) {
            out << "error: tree: nothing at " << a[1] << "\n";
            return false;
        }
        out << driver_.describe(from);
        return true;
    });
    addCommand("find", "find PATH", [this](const Args& a, std::ostream& out) {
        const DisplayObject* o = driver_.findPath(a[1]);
        if (!o) {
            out << "error: find: nothing at " << a[1] << "\n";
            return false;
        }
        out << "found " << a[1] << ": " << driver_.describe(o, 0);
        return true;
    });
    addCommand("echo", "echo [TEXT...]", [](const Args& a, std::ostream& out) {
        // The words come already split, so several spaces between them are written as one unless
        // they were quoted.
        for (size_t i = 1; i < a.size(); ++i) out << (i > 1 ? " " : "") << a[i];
        out << "\n";
        return true;
    });
}

// Each word after the name stands for one argument: brackets make it optional, "..." lets it
// repeat, and '|' lists the words allowed. "idle [MAX-FRAMES]" gives none required and one
// optional; "key back|home|menu" gives one required with three choices. choices gets one entry per
// word, empty where any text will do.
ScriptRunner::Usage ScriptRunner::parseUsage(const std::string& name, const std::string& usage) {
    Usage u;
    u.text = usage;
    Args words = split(usage);
    for (size_t i = (!words.empty() && words[0] == name) ? 1 : 0; i < words.size(); ++i) {
        std::string w = words[i];
        bool optional = w.size() >= 2 && w.front() == '[' && w.back() == ']';
        if (optional) w = w.substr(1, w.size() - 2);
        bool rest = w.size() > 3 && w.compare(w.size() - 3, 3, "...") == 0;
        if (rest) w.resize(w.size() - 3);
        std::vector<std::string> choices;
        if (w.find('|') != std::string::npos) {
            std::string cur;
            // The '|' added at the end closes the last choice like the others.
            for (char c : w + "|") {
                if (c == '|') {
                    choices.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
        }
        u.choices.push_back(std::move(choices));
        // A repeating word ends the grammar, and words after it are not read. "TEXT..." asks for
        // at least one argument, "[TEXT...]" for none.
        if (rest) {
            if (!optional) ++u.required;
            u.rest = true;
            break;
        }
        (optional ? u.optional : u.required) += 1;
    }
    return u;
}

void ScriptRunner::addCommand(const std::string& name, const std::string& usage, Command cmd) {
    // Adding a name again replaces the command and its usage.
    commands_[name] = {parseUsage(name, usage), std::move(cmd)};
}

bool ScriptRunner::fits(const std::string& name, const Usage& u, const Args& a, std::ostream& out) const {
    // a[0] is the step's name, so a must not be empty; runLine() sees to that.
    size_t given = a.size() - 1;
    if (given < u.required || (!u.rest && given > u.required + u.optional)) {
        out << "error: " << name << " takes ";
        if (u.rest) out << "at least " << plural(u.required, "argument");
        else if (u.optional == 0) out << plural(u.required, "argument");
        else out << u.required << " to " << plural(u.required + u.optional, "argument");
        out << ", not " << given << " (usage: " << u.text << ")\n";
        return false;
    }
    for (size_t i = 1; i < a.size(); ++i) {
        // Arguments beyond the last usage word share its choices, as a repeating word needs. With
        // no words at all the count check above lets no argument through, so size() - 1 is not
        // reached for an empty list.
        const auto& choices = u.choices[std::min(i - 1, u.choices.size() - 1)];
        if (choices.empty()) continue;
        bool ok = false;
        for (auto& c : choices) ok = ok || c == a[i];
        if (!ok) {
            out << "error: " << name << ": \"" << a[i] << "\" is not one of ";
            for (size_t k = 0; k < choices.size(); ++k) out << (k ? ", " : "") << choices[k];
            out << " (usage: " << u.text << ")\n";
            return false;
        }
    }
    return true;
}

bool ScriptRunner::runLine(const std::string& line, std::ostream& out) {
    std::string trimmed = line;
    // A comment runs from the first '#' outside quotes to the end of the line, so that a quoted
    // text may hold one and a comment may quote.
    bool quoted = false;
    // The line echo "#1" # note keeps the quoted '#' and is cut at the second.
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '"') quoted = !quoted;
        else if (trimmed[i] == '#' && !quoted) {
            trimmed.resize(i);
            break;
        }
    }
    Args a = split(trimmed);
    // A blank line, or one holding only a comment, is a step that succeeds.
    if (a.empty()) return true;
    auto it = commands_.find(a[0]);
    if (it == commands_.end()) {
        out << "error: unknown step \"" << a[0] << "\" (steps:";
        for (auto& [name, e] : commands_) out << " " << name;
        out << ")\n";
        return false;
    }
    if (!fits(a[0], it->second.usage, a, out)) return false;
    // What the step writes passes through here, so that a failure always comes with a reason.
    std::ostringstream said;
    // The output is held back until the handler returns, so that it can be searched for "error:"
    // before a reason is added.
    bool ok = it->second.cmd(a, said);
    std::string text = said.str();
    out << text;
    if (!ok && text.find("error:") == std::string::npos) out << "error: " << a[0] << " failed\n";
    return ok;
}

bool ScriptRunner::run(std::istream& in, std::ostream& out) {
    // Each run has the full frame bound, whatever ran on the stage before.
    scriptStartFrame_ = driver_.stage().framesRun();
    std::streambuf* buf = in.rdbuf();
    auto stop = [&](int n, const std::string& line) {
        out << "script stopped at line " << n << (line.empty() ? "" : ": ") << line << "\n";
        return false;
    };
    std::string line;
    for (int n = 1;; ++n) {
        line.clear();
        bool ended = false, any = false;
        // One line, read byte by byte so that neither a line without end nor a binary file is
        // ever held whole.
        for (;;) {
            // A stream without a buffer counts as ended at once.
            int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
            if (c == std::char_traits<char>::eof()) {
                ended = true;
                break;
            }
            any = true;
            if (c == '\n') break;
            if (c == '\0') {
                out << "error: line " << n << " holds a NUL byte: this is not a script of text steps\n";
                return stop(n, {});
            }
            // Tested before the byte is added, so line never grows beyond kMaxLineBytes; the line
            // break is not counted. Only the first 40 bytes are shown in the message.
            if (line.size() >= kMaxLineBytes) {
                out << "error: line " << n << " is longer than " << kMaxLineBytes << " bytes\n";
                return stop(n, line.substr(0, 40) + "...");
            }
            line += char(c);
        }
        // The end right after a line break is not one more line, but a last line without a break
        // has set any and still runs; the loop is then left below.
        if (ended && !any) break;
        // Coming after the end test, this lets a script of exactly kMaxLines lines pass.
        if (n > kMaxLines) {
            out << "error: the script is longer than " << kMaxLines << " lines\n";
            return stop(n, {});
        }
        if (!runLine(line, out)) return stop(n, line);
        if (ended) break;
    }
    if (in.bad()) {
        out << "error: the script could not be read to its end\n";
        return false;
    }
    return true;
}

std::string ScriptRunner::usage() const {
    std::ostringstream s;
    for (auto& [name, e] : commands_) s << "  " << e.usage.text << "\n";
    return s.str();
}

}  // namespace eng
