// explorer: plays the game headless from "New Game" and takes every action a player can take
// in every state it reaches. It reports the number of reachable states, every state from which
// the credits cannot be reached (with the shortest way there) and every screen that breaks an
// invariant, and exits 1 on any of them. Two more modes share its machinery:
//
//   explorer [--max-states N] [--max-seconds S]   the search (bounded: no dead end is claimed
//                                                 for a state whose successors were not all seen)
//   explorer --monkey FRAMES [--seed N]           random input across the rooms, checked every frame
//   explorer --soak N                             the shortest way to the credits, N times over
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "tools/explorer/Explore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    std::string key;
    std::string base;                 // a save string Continue restores it from ("" : New Game)
    std::vector<std::string> suffix;  // the actions after that
    int parent = -1;
    std::string via;                  // the action from the parent
    bool explored = false;
    bool credits = false;             // an action from here reaches the credits
    std::vector<int> next;
};

std::vector<std::string> pathTo(const std::vector<State>& states, int i) {
    std::vector<std::string> p;
    for (; i >= 0 && states[i].parent >= 0; i = states[i].parent) p.push_back(states[i].via);
    return {p.rbegin(), p.rend()};
}

bool replay(explore::Session& s, const std::vector<std::string>& actions) {
    for (auto& a : actions)
        if (!s.act(a)) return false;
    return true;
}

// Brings the session to a state: Continue on its save and the actions after it, else the whole
// way from "New Game".
bool restore(explore::Session& s, const std::vector<State>& states, int i, long& fallbacks) {
    const State& st = states[i];
    bool ok = st.base.empty() ? s.newGame() : s.continueFrom(st.base);
    if (ok && replay(s, st.suffix) && s.stateKey() == st.key) return true;
    ++fallbacks;
    return s.newGame() && replay(s, pathTo(states, i)) && s.stateKey() == st.key;
}

long rssKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

struct Search {
    std::vector<State> states;
    std::vector<std::string> credits;  // the shortest way to the credits
    long fallbacks = 0, unrestorable = 0, actionsTaken = 0;
    std::vector<std::string> faults;
    bool complete = false;
};

void note(Search& r, const std::string& what, const std::vector<std::string>& path) {
    if (r.faults.size() >= 50) return;
    std::string line = what + "\n    after:";
    for (auto& a : path) line += " [" + a + "]";
    r.faults.push_back(line);
}

Search search(long maxStates, double maxSeconds, bool verbose) {
    Search r;
    auto start = Clock::now();
    explore::Session s;
    if (!s.newGame()) {
        r.faults.push_back("New Game does not lead to a room");
        return r;
    }
    std::unordered_map<std::string, int> index;
    State first;
    first.key = s.stateKey();
    r.states.push_back(first);
    index[first.key] = 0;
    std::deque<int> queue{0};
    for (auto& b : s.invariants()) note(r, b, {});
    while (!queue.empty()) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if ((maxStates && long(r.states.size()) >= maxStates) || (maxSeconds > 0 && elapsed > maxSeconds)) break;
        int i = queue.front();
        queue.pop_front();
        if (!restore(s, r.states, i, r.fallbacks)) {
            ++r.unrestorable;
            note(r, "a state that neither its save nor its way from New Game brings back", pathTo(r.states, i));
            r.states[i].explored = true;
            continue;
        }
        bool inBar = !s.barClosed();
        auto actions = s.actions(inBar);
        bool fresh = true;  // the session is at state i
        for (auto& a : actions) {
            if (!fresh && !restore(s, r.states, i, r.fallbacks)) break;
            fresh = false;
            ++r.actionsTaken;
            if (!s.act(a)) continue;
            std::vector<std::string> path = pathTo(r.states, i);
            path.push_back(a);
            for (auto& b : s.invariants()) note(r, b, path);
            if (s.creditsSeen()) {
                r.states[i].credits = true;
                if (r.credits.empty()) r.credits = path;
                continue;
            }
            std::string key = s.stateKey();
            auto [it, added] = index.emplace(key, int(r.states.size()));
            if (added) {
                State n;
                n.key = key;
                n.parent = i;
                n.via = a;
                if (s.inRoom() && s.barClosed() && key.find("|keypad:") == std::string::npos) {
                    n.base = explore::Session::saveString();
                } else {
                    n.base = r.states[i].base;
                    n.suffix = r.states[i].suffix;
                    n.suffix.push_back(a);
                }
                r.states.push_back(std::move(n));
                queue.push_back(it->second);
            }
            if (it->second == i) fresh = true;  // nothing changed: no restore needed
            r.states[i].next.push_back(it->second);
        }
        r.states[i].explored = true;
        if (verbose && r.states.size() % 100 == 0)
            std::fprintf(stderr, "explorer: %zu states, %zu queued\n", r.states.size(), queue.size());
    }
    r.complete = queue.empty();
    return r;
}

// Which states can still reach the credits, or a state not yet explored (of which nothing is
// known): all others are dead ends.
std::vector<bool> alive(const Search& r) {
    std::vector<bool> ok(r.states.size(), false);
    std::vector<std::vector<int>> back(r.states.size());
    std::deque<int> q;
    for (size_t i = 0; i < r.states.size(); ++i) {
        for (int n : r.states[i].next) back[n].push_back(int(i));
        if (r.states[i].credits || !r.states[i].explored) ok[i] = true, q.push_back(int(i));
    }
    while (!q.empty()) {
        int i = q.front();
        q.pop_front();
        for (int p : back[i])
            if (!ok[p]) ok[p] = true, q.push_back(p);
    }
    return ok;
}

void printPath(const char* what, const std::vector<std::string>& path) {
    std::printf("%s (%zu actions):", what, path.size());
    for (auto& a : path) std::printf(" [%s]", a.c_str());
    std::printf("\n");
}

int runSearch(long maxStates, double maxSeconds, bool verbose) {
    auto start = Clock::now();
    Search r = search(maxStates, maxSeconds, verbose);
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    auto ok = alive(r);
    int dead = 0;
    std::map<std::string, int> records;
    for (size_t i = 0; i < r.states.size(); ++i) {
        records[r.states[i].key.substr(0, r.states[i].key.find('|'))]++;
        if (ok[i]) continue;
        if (++dead <= (std::getenv("EXPLORER_ALL") ? 100000 : 10)) {
            std::printf("DEAD END: the credits cannot be reached from state %zu\n", i);
            printPath("  the shortest way there", pathTo(r.states, int(i)));
            std::printf("  its state: %s (%zu ways on)\n", r.states[i].key.c_str(), r.states[i].next.size());
        }
    }
    long explored = 0;
    for (auto& st : r.states) explored += st.explored;
    std::printf("explorer: %zu reachable states (%zu distinct save records), %ld explored, %ld actions, %.1f s%s\n",
                r.states.size(), records.size(), explored, r.actionsTaken, secs,
                r.complete ? ", the whole game" : ", stopped at the budget");
    std::printf("explorer: %ld restores by the way from New Game, %ld states that could not be restored\n",
                r.fallbacks, r.unrestorable);
    if (!r.credits.empty()) printPath("explorer: the shortest way to the credits", r.credits);
    else if (r.complete) std::printf("DEAD END: the credits are reached from no state\n");
    for (auto& f : r.faults) std::printf("INVARIANT: %s\n", f.c_str());
    std::printf("explorer: %d dead ends, %zu invariant breaks\n", dead, r.faults.size());
    bool failed = dead > 0 || !r.faults.empty() || r.unrestorable > 0 || (r.complete && r.credits.empty());
    return failed ? 1 : 0;
}

// ---- The monkey: random input, every frame checked ----

int runMonkey(long frames, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    explore::Session s(seed);
    s.newGame();
    long breaks = 0, restarts = 0, taps = 0;
    std::map<std::string, long> rooms;
    bool tab = false;
    for (long f = 0; f < frames; ++f) {
        auto& d = s.driver();
        int roll = pick(1000);
        if (roll < 60) {  // a tap on something that takes it
            auto t = explore::targets(d.stage());
            if (!t.empty()) {
                auto& one = t[pick(int(t.size()))];
                d.tap(one.x, one.y);
                ++taps;
            }
        } else if (roll < 75) {
            d.tap(pick(600), pick(400));
        } else if (roll < 80) {  // a drag across the strip or the room
            double x1 = pick(600), x2 = pick(600), y = pick(400);
            d.press(x1, y);
            for (int i = 1; i <= 4; ++i) d.move(x1 + (x2 - x1) * i / 4, y);
            d.release(x2, y);
        } else if (roll < 82) {
            d.key(eng::Key::Back);
        } else if (roll < 83) {
            d.key(eng::Key::Home);
        } else if (roll < 86) {
            if (tab) d.keyUp(eng::Key::Tab);
            else d.key(eng::Key::Tab);
            tab = !tab;
        } else if (roll < 88) {
            d.setActive(false);
            d.frame();
            d.setActive(true);
        } else if (roll == 999 && pick(4) == 0) {  // a restart: a new game, or Continue on the save
            ++restarts;
            std::string save = explore::Session::saveString();
            if (pick(2) == 0 || !s.inRoom()) s.newGame();
            else s.continueFrom(save);
            tab = false;
        }
        d.frame();
        if (s.inRoom()) rooms[s.scene()]++;
        // A game that rests in a cutscene or on the title goes on from a fresh one.
        if (!s.inRoom() && f % 2000 == 1999 && d.idle() && s.scene() != "StartScene") s.newGame();
        for (auto& b : s.invariants()) {
            if (++breaks <= 20) std::printf("INVARIANT at frame %ld in %s: %s\n", f, s.scene().c_str(), b.c_str());
        }
    }
    std::printf("monkey: %ld frames, seed %u, %ld taps on targets, %ld restarts, %zu rooms visited, %ld invariant breaks\n",
                frames, seed, taps, restarts, rooms.size(), breaks);
    return breaks ? 1 : 0;
}

// ---- The soak: the story played again and again in one process ----

int runSoak(int plays) {
    Search r = search(0, 0, false);
    if (r.credits.empty()) {
        std::printf("soak: no way to the credits was found\n");
        return 1;
    }
    long rssStart = 0, peakStart = 0;
    int finished = 0;
    {
        explore::Session s;
        for (int i = 0; i < plays; ++i) {
            if (s.newGame() && replay(s, r.credits) && s.creditsSeen()) ++finished;
            if (i == 0) rssStart = rssKb("VmRSS:"), peakStart = rssKb("VmHWM:");
        }
    }
    long rssEnd = rssKb("VmRSS:"), peakEnd = rssKb("VmHWM:");
    std::printf("soak: %d of %d plays reached the credits (%zu actions each); RSS after the first %ld KiB, "
                "after the last %ld KiB; peak after the first %ld KiB, after the last %ld KiB\n",
                finished, plays, r.credits.size(), rssStart, rssEnd, peakStart, peakEnd);
    return finished == plays ? 0 : 1;
}

void usage() {
    std::puts(
        "usage: explorer [--max-states N] [--max-seconds S] [--verbose]\n"
        "       explorer --monkey FRAMES [--seed N]\n"
        "       explorer --soak PLAYS\n"
        "  The search takes every action in every reachable state; it exits 1 on a dead end,\n"
        "  a broken invariant or a state it cannot bring back. 0 means no limit.");
}

}  // namespace

int main(int argc, char** argv) {
    long maxStates = 0, monkey = 0, soak = 0;
    double maxSeconds = 0;
    uint32_t seed = 1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "explorer: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--max-states") maxStates = std::atol(value());
        else if (a == "--max-seconds") maxSeconds = std::atof(value());
        else if (a == "--monkey") monkey = std::atol(value());
        else if (a == "--soak") soak = std::atol(value());
        else if (a == "--seed") seed = uint32_t(std::strtoul(value(), nullptr, 10));
        else if (a == "--verbose") verbose = true;
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    eng::Services s;
    s.files = std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
    eng::installServices(s);
    eng::setTraceSink([](std::string_view) {});
    int rc = monkey > 0 ? runMonkey(monkey, seed) : soak > 0 ? runSoak(int(soak)) : runSearch(maxStates, maxSeconds, verbose);
    std::fflush(nullptr);
    std::_Exit(rc);
}
