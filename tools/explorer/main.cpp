// explorer: plays the game headless and takes every action a player can take in every state
// it reaches, from "New Game" and from the save points of the story's route (every mark and
// every change of room, where Continue picks the game up), so that a bounded run looks round
// every part of the story. It reports the number of reachable states, every state from which
// the credits cannot be reached (with the shortest way there) and every screen that breaks an
// invariant, and exits 1 on any of them. Two more modes share its machinery:
//
//   explorer [--max-states N] [--max-seconds S]   the search (bounded: no dead end is claimed
//            [--no-route]                         for a state whose successors were not all seen;
//                                                 --no-route starts from New Game alone)
//   explorer --monkey FRAMES [--seed N]           random input across every room, checked every
//                                                 frame, entered by walking and by Continue on
//                                                 the route's save points
//   explorer --soak N                             the story's route played N times in one process
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
#define DH_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DH_LEAK_CHECK 1
#endif
#endif

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "tools/explorer/Explore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    std::string key;
    std::string base;                 // a save string Continue restores it from ("" : New Game)
    std::vector<std::string> suffix;  // the actions after that
    int parent = -1;
    int root = 0;                     // where its way starts: New Game (0) or a save point
    std::string via;                  // the action from the parent; for a save point, its name
    std::string room;                 // the room it stands in, "" for another screen
    bool explored = false;
    bool credits = false;             // an action from here reaches the credits
    std::vector<int> next;
};

// The actions from the state's root (New Game or a save point of the route) to the state.
std::vector<std::string> pathTo(const std::vector<State>& states, int i) {
    std::vector<std::string> p;
    for (; i >= 0 && states[i].parent >= 0; i = states[i].parent) p.push_back(states[i].via);
    return {p.rbegin(), p.rend()};
}

std::string startOf(const std::vector<State>& states, int i) {
    const State& root = states[states[i].root];
    return root.base.empty() ? "New Game" : "Continue at the route's save point \"" + root.via + "\"";
}

bool replay(explore::Session& s, const std::vector<std::string>& actions) {
    for (auto& a : actions)
        if (!s.act(a)) return false;
    return true;
}

bool start(explore::Session& s, const std::string& base) { return base.empty() ? s.newGame() : s.continueFrom(base); }

// Brings the session to a state: Continue on its save and the actions after it, else the whole
// way from its root.
bool restore(explore::Session& s, const std::vector<State>& states, int i, long& fallbacks) {
    const State& st = states[i];
    if (start(s, st.base) && replay(s, st.suffix) && s.stateKey() == st.key) return true;
    ++fallbacks;
    return start(s, states[st.root].base) && replay(s, pathTo(states, i)) && s.stateKey() == st.key;
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// What the allocator has handed out and not had back, the blocks it maps on their own included.
long heapKb() {
    auto m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

// The rooms of the house, by the names the scene manager shows them under.
std::set<std::string> allRooms() {
    std::set<std::string> out;
    std::string package = game::SceneRegistry::kHousePackage;
    for (auto& n : game::SceneRegistry::getInstance().names())
        if (n.rfind(package, 0) == 0) out.insert(n.substr(package.size()));
    return out;
}

template <class Map>
std::string roomsLine(const Map& seen) {
    auto all = allRooms();
    size_t reached = 0;
    std::string missing;
    for (auto& r : all) {
        if (seen.count(r)) ++reached;
        else missing += " " + r;
    }
    return std::to_string(reached) + " of " + std::to_string(all.size()) + " rooms" +
           (missing.empty() ? " (every room)" : "; not reached:" + missing);
}

struct Search {
    std::vector<State> states;
    std::vector<std::string> credits;  // the shortest way to the credits found by the search
    int creditsFrom = -1;              // the state that way starts from
    size_t savePoints = 0;
    long fallbacks = 0, unrestorable = 0, actionsTaken = 0;
    std::vector<std::string> faults;
    bool complete = false;
};

void note(Search& r, const std::string& what, const std::string& from, const std::vector<std::string>& path) {
    if (r.faults.size() >= 50) return;
    std::string line = what + "\n    after " + from + ":";
    for (auto& a : path) line += " [" + a + "]";
    r.faults.push_back(line);
}

Search search(long maxStates, double maxSeconds, bool fromRoute, bool verbose) {
    Search r;
    auto begin = Clock::now();
    explore::Session s;
    std::vector<explore::SavePoint> points;
    if (fromRoute) {
        std::string why;
        if (!explore::playRoute(s, &points, &why)) {
            r.faults.push_back("the story's route does not play to the credits: " + why);
            return r;
        }
    }
    if (!s.newGame()) {
        r.faults.push_back("New Game does not lead to a room");
        return r;
    }
    std::unordered_map<std::string, int> index;
    State first;
    first.key = s.stateKey();
    first.room = s.scene();
    r.states.push_back(first);
    index[first.key] = 0;
    std::deque<int> queue{0};
    for (auto& b : s.invariants()) note(r, b, "New Game", {});
    // The save points, each the root of its own part of the search. The route leads from each to
    // the next and from the last to the credits, which the search need not find again.
    int previous = 0;
    for (auto& p : points) {
        if (!s.continueFrom(p.save) || !s.inRoom()) {
            note(r, "Continue on the route's save point \"" + p.name + "\" does not lead to a room", "the route", {});
            continue;
        }
        for (auto& b : s.invariants()) note(r, b, "Continue at \"" + p.name + "\"", {});
        auto [it, added] = index.emplace(s.stateKey(), int(r.states.size()));
        if (added) {
            State n;
            n.key = it->first;
            n.base = p.save;
            n.root = it->second;
            n.via = p.name;
            n.room = s.scene();
            r.states.push_back(std::move(n));
            queue.push_back(it->second);
            ++r.savePoints;
        }
        if (it->second != previous) r.states[previous].next.push_back(it->second);
        previous = it->second;
    }
    if (!points.empty()) r.states[previous].credits = true;
    while (!queue.empty()) {
        double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if ((maxStates && long(r.states.size()) >= maxStates) || (maxSeconds > 0 && elapsed > maxSeconds)) break;
        int i = queue.front();
        queue.pop_front();
        if (!restore(s, r.states, i, r.fallbacks)) {
            ++r.unrestorable;
            note(r, "a state that neither its save nor its way from its start brings back", startOf(r.states, i),
                 pathTo(r.states, i));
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
            for (auto& b : s.invariants()) note(r, b, startOf(r.states, i), path);
            if (s.creditsSeen()) {
                r.states[i].credits = true;
                if (r.credits.empty() || (r.creditsFrom != 0 && r.states[i].root == 0))
                    r.credits = path, r.creditsFrom = i;
                continue;
            }
            std::string key = s.stateKey();
            auto [it, added] = index.emplace(key, int(r.states.size()));
            if (added) {
                State n;
                n.key = key;
                n.parent = i;
                n.root = r.states[i].root;
                n.via = a;
                if (s.inRoom()) n.room = s.scene();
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

void printPath(const std::string& what, const std::string& from, const std::vector<std::string>& path) {
    std::printf("%s (%s, then %zu actions):", what.c_str(), from.c_str(), path.size());
    for (auto& a : path) std::printf(" [%s]", a.c_str());
    std::printf("\n");
}

int runSearch(long maxStates, double maxSeconds, bool fromRoute, bool verbose) {
    auto begin = Clock::now();
    Search r = search(maxStates, maxSeconds, fromRoute, verbose);
    double secs = std::chrono::duration<double>(Clock::now() - begin).count();
    auto ok = alive(r);
    int dead = 0;
    std::map<std::string, int> records, rooms;
    for (size_t i = 0; i < r.states.size(); ++i) {
        records[r.states[i].key.substr(0, r.states[i].key.find('|'))]++;
        if (!r.states[i].room.empty()) rooms[r.states[i].room]++;
        if (ok[i]) continue;
        if (++dead <= (std::getenv("EXPLORER_ALL") ? 100000 : 10)) {
            std::printf("DEAD END: the credits cannot be reached from state %zu\n", i);
            printPath("  the shortest way there", startOf(r.states, int(i)), pathTo(r.states, int(i)));
            std::printf("  its state: %s (%zu ways on)\n", r.states[i].key.c_str(), r.states[i].next.size());
        }
    }
    long explored = 0;
    for (auto& st : r.states) explored += st.explored;
    std::printf("explorer: %zu reachable states (%zu distinct save records) from New Game and %zu save points "
                "of the route, %ld explored, %ld actions, %.1f s%s\n",
                r.states.size(), records.size(), r.savePoints, explored, r.actionsTaken, secs,
                r.complete ? ", all of them" : ", stopped at the budget");
    std::printf("explorer: states in %s\n", roomsLine(rooms).c_str());
    std::printf("explorer: %ld restores by the way from the start, %ld states that could not be restored\n",
                r.fallbacks, r.unrestorable);
    if (!r.credits.empty())
        printPath("explorer: the shortest way to the credits found", startOf(r.states, r.creditsFrom), r.credits);
    else if (r.complete && r.savePoints == 0) std::printf("DEAD END: the credits are reached from no state\n");
    for (auto& f : r.faults) std::printf("INVARIANT: %s\n", f.c_str());
    std::printf("explorer: %d dead ends, %zu invariant breaks\n", dead, r.faults.size());
    bool noCredits = r.complete && r.credits.empty() && r.savePoints == 0;
    bool failed = dead > 0 || !r.faults.empty() || r.unrestorable > 0 || noCredits;
    return failed ? 1 : 0;
}

// ---- The monkey: random input, every frame checked ----

int runMonkey(long frames, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    explore::Session s(seed);
    // The route's save points: the monkey goes on from each in turn (shuffled), often enough that
    // every part of the story gets its share of random input.
    std::vector<explore::SavePoint> points;
    std::string why;
    if (!explore::playRoute(s, &points, &why)) {
        std::printf("monkey: the story's route does not play to the credits: %s\n", why.c_str());
        return 1;
    }
    std::shuffle(points.begin(), points.end(), rng);
    const long period = std::clamp<long>(frames / long(2 * points.size() + 1), 1000, 8000);
    size_t nextPoint = 0;
    s.newGame();
    long breaks = 0, restarts = 0, continues = 0, taps = 0;
    std::map<std::string, long> rooms;
    bool tab = false;
    for (long f = 0; f < frames; ++f) {
        auto& d = s.driver();
        int roll = pick(1000);
        if (f % period == period - 1 && !points.empty()) {
            s.continueFrom(points[nextPoint++ % points.size()].save);
            ++continues;
            tab = false;
        } else if (roll < 60) {  // a tap on something that takes it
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
        s.driver().frame();
        if (s.inRoom()) rooms[s.scene()]++;
        // A game that rests in a cutscene or on the title goes on from a fresh one.
        if (!s.inRoom() && f % 2000 == 1999 && s.driver().idle() && s.scene() != game::Scenes::StartScene.name) s.newGame();
        for (auto& b : s.invariants()) {
            if (++breaks <= 20) std::printf("INVARIANT at frame %ld in %s: %s\n", f, s.scene().c_str(), b.c_str());
        }
    }
    std::printf("monkey: %ld frames, seed %u, %ld taps on targets, %ld restarts, %ld continues on %zu save points, "
                "%s visited, %ld invariant breaks\n",
                frames, seed, taps, restarts, continues, points.size(), roomsLine(rooms).c_str(), breaks);
    return breaks ? 1 : 0;
}

// ---- The soak: the story played again and again in one process ----

int runSoak(int plays) {
    long rssBefore = statusKb("VmRSS:"), heapBefore = heapKb();
    long rssFirst = 0, peakFirst = 0, heapFirst = 0;
    int finished = 0;
    std::string why;
    {
        explore::Session s;
        for (int i = 0; i < plays; ++i) {
            std::string error;
            if (explore::playRoute(s, nullptr, &error)) ++finished;
            else if (why.empty()) why = "play " + std::to_string(i + 1) + ": " + error;
            if (i == 0) rssFirst = statusKb("VmRSS:"), peakFirst = statusKb("VmHWM:"), heapFirst = heapKb();
            if ((i + 1) % 10 == 0 && i + 1 < plays)
                std::printf("soak: after play %d: RSS %ld KiB, heap in use %ld KiB\n", i + 1, statusKb("VmRSS:"), heapKb());
        }
        std::printf("soak: after the last play: RSS %ld KiB, peak %ld KiB, heap in use %ld KiB\n",
                    statusKb("VmRSS:"), statusKb("VmHWM:"), heapKb());
    }
    std::printf("soak: %d of %d plays of the story's route reached the credits\n", finished, plays);
    std::printf("soak: before the first play: RSS %ld KiB, heap in use %ld KiB\n", rssBefore, heapBefore);
    std::printf("soak: after the first play:  RSS %ld KiB, peak %ld KiB, heap in use %ld KiB\n", rssFirst, peakFirst,
                heapFirst);
    std::printf("soak: with the game torn down: RSS %ld KiB, heap in use %ld KiB\n", statusKb("VmRSS:"), heapKb());
    if (!why.empty()) std::printf("soak: %s\n", why.c_str());
    return finished == plays ? 0 : 1;
}

void usage() {
    std::puts(
        "usage: explorer [--max-states N] [--max-seconds S] [--no-route] [--verbose]\n"
        "       explorer --monkey FRAMES [--seed N]\n"
        "       explorer --soak PLAYS\n"
        "  The search takes every action in every reachable state, from New Game and from the\n"
        "  save points of the story's route (not with --no-route); it exits 1 on a dead end,\n"
        "  a broken invariant or a state it cannot bring back. 0 means no limit.");
}

}  // namespace

int main(int argc, char** argv) {
    long maxStates = 0, monkey = 0, soak = 0;
    double maxSeconds = 0;
    uint32_t seed = 1;
    bool verbose = false, fromRoute = true;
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
        else if (a == "--no-route") fromRoute = false;
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    eng::Services s;
    s.files = std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
    eng::installServices(s);
    eng::setTraceSink([](std::string_view) {});
    // The game's library builds on first use; the explorer builds it all before the first
    // session, so that no build falls inside a state it times or a play it measures, and a
    // content problem shows before the search starts (content-check names it).
    if (!eng::ClipLibrary::shared().buildEverything())
        std::fprintf(stderr, "explorer: the content has %zu problem(s); run content-check\n",
                     eng::ClipLibrary::shared().problems().size());
    int rc = monkey > 0 ? runMonkey(monkey, seed) : soak > 0 ? runSoak(int(soak)) : runSearch(maxStates, maxSeconds, fromRoute, verbose);
    std::fflush(nullptr);
#if DH_LEAK_CHECK
    // Under the sanitizers the explorer ends normally: the font caches are let go at exit, and
    // then LeakSanitizer checks what is left (a leak ends the run with its own exit code).
    return rc;
#else
    std::_Exit(rc);
#endif
}
