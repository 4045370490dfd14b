// explorer: plays the game headless and takes every action a player can take in every state
// it can reach from "New Game", to the end: it reports the number of reachable states, the rooms
// they stand in, the shortest way to the credits and the longest of the shortest ways there,
// every state from which the credits cannot be reached (with the shortest way into it), every
// screen that breaks an invariant, and every state whose hint is wrong; it exits 1 on any of
// them, and when it did not get to the end. Two more modes share its machinery:
//
//   explorer [--threads N] [--max-seconds S]      the search, on N threads (every core by
//            [--max-states N] [--until FLAG]      default); a limit that stops it fails;
//            [--verbose] [--census]               --until: a part of the story, up to a flag;
//            [--bar-states] [--every-partner]     --census: what the states are made of;
//            [--keys-kept] [--hints-closer-reported]
//                                                 the last two: the search without its cuts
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
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/content/RoomLayout.h"
#include "game/managers/GameStatus.h"
#include "game/managers/HintManager.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "tools/explorer/Explore.h"
#include "tools/explorer/Search.h"

namespace {

using Clock = std::chrono::steady_clock;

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

void printWay(const char* what, const std::vector<std::string>& way) {
    std::printf("%s (New Game, then %zu actions):", what, way.size());
    for (auto& a : way) std::printf(" [%s]", a.c_str());
    std::printf("\n");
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

void printCensus(const explore::Census& c) {
    std::printf("census: %ld states in a room at rest, %ld in the open bar, %ld off a room\n", c.atRest, c.inBar,
                c.offRoom);
    std::printf("census: %ld different records, %ld item sets, %ld records with their items\n", c.records,
                c.itemSets, c.recordsAndItems);
    std::printf("census: the open bar's states by what it is doing:");
    for (auto& [m, n] : c.barModes) std::printf(" %s %ld,", m.c_str(), n);
    std::printf("\n");
    std::printf("census: the fields that vary, by the number of values they take:");
    for (auto& [f, n] : c.fieldValues) std::printf(" %s %ld,", f.c_str(), n);
    std::printf("\ncensus: the records each field multiplies (records / records without it):");
    for (auto& [f, x] : c.fieldFactor) std::printf(" %s x%.2f,", f.c_str(), x);
    std::printf("\ncensus: the items multiply the records by x%.2f\n", c.records ? double(c.recordsAndItems) / double(c.records) : 0.0);
    std::printf("census: states per room (records with their items):");
    std::map<std::string, long> records(c.roomRecords.begin(), c.roomRecords.end());
    for (auto& [r, n] : c.roomStates) std::printf(" %s %ld (%ld),", r.c_str(), n, records[r]);
    std::printf("\n");
}

int runSearch(const explore::SearchOptions& o, const std::string& until, bool closerReported) {
    if (!until.empty()) std::printf("explorer: the story up to %s, which stands for the credits\n", until.c_str());
    auto r = explore::exhaustiveSearch(o);
    std::set<std::string> rooms(r.rooms.begin(), r.rooms.end());
    std::printf("explorer: %ld reachable states from New Game (%ld rooms at rest restored from a snapshot), "
                "%ld explored, %ld actions, %.1f s on %d threads, peak memory %ld MiB, %s\n",
                r.states, r.anchors, r.explored, r.actions, r.seconds, o.threads, r.peakKb / 1024,
                r.exhausted ? "exhausted" : "NOT exhausted (stopped at the limit)");
    std::printf("explorer: states in %s\n", roomsLine(rooms).c_str());
    std::printf("explorer: %ld states in a room with the bar closed (digest %016llx)", r.restStates,
                (unsigned long long)r.restDigest);
    if (o.barStates) std::printf(", the open bar's screens kept as states");
    else std::printf(", the bar browsed in one move for each of %ld sets of items held", r.barItemSets);
    std::printf("%s%s\n", o.everyPartner ? ", every partner of a mix offered" : "",
                o.keysKept ? ", where the keys are, the light and the front door's lock kept in every state" : "");
    if (!r.toCredits.empty()) printWay("explorer: the shortest way to the credits", r.toCredits);
    else if (!r.exhausted) std::printf("explorer: the credits not reached before the search stopped\n");
    else std::printf("DEAD END: the credits are reached from no state\n");
    if (!r.toCredits.empty()) {
        std::printf("explorer: the longest shortest way to the credits is %d moves, from the state reached by\n",
                    r.longestToCredits);
        printWay("  ", r.longestFrom);
    }
    for (auto& d : r.deadEnds) {
        std::printf("DEAD END: the credits cannot be reached %s\n", d.state.c_str());
        printWay("  the shortest way there", d.way);
    }
    if (o.hint) {
        std::printf("explorer: hints checked in %ld states, %ld wrong, %ld not bringing the credits closer%s",
                    r.hintsChecked, r.hintFaultCount, r.hintsNotCloser, closerReported ? " (reported only)" : "");
        if (r.hintsForLater) std::printf(" (%ld more at steps after the part searched)", r.hintsForLater);
        std::printf("\n");
        for (auto& h : r.hintFaults) std::printf("HINT: %s\n", h.c_str());
        if (!r.hintFaultsByStep.empty()) {
            std::printf("explorer: the wrong hints by their step:");
            for (auto& [step, n] : r.hintFaultsByStep) std::printf(" %s %ld,", step.c_str(), n);
            std::printf("\n");
        }
    }
    if (o.census) printCensus(r.census);
    for (auto& f : r.faults) std::printf("INVARIANT: %s\n", f.c_str());
    std::printf("explorer: %ld dead ends, %zu invariant breaks\n", r.deadEndCount, r.faults.size());
    bool failed = !r.exhausted || r.deadEndCount > 0 || !r.faults.empty() || r.toCredits.empty() || r.hintFaultCount > 0 ||
                  (r.hintsNotCloser > 0 && !closerReported);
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
        "usage: explorer [--threads N] [--max-seconds S] [--max-states N] [--until FLAG] [--verbose]\n"
        "                [--census] [--bar-states] [--every-partner] [--keys-kept]\n"
        "                [--hints-closer-reported]\n"
        "       explorer --monkey FRAMES [--seed N]\n"
        "       explorer --soak PLAYS\n"
        "  The search takes every action in every state reachable from New Game, on N threads\n"
        "  (every core by default); it exits 1 on a dead end, a broken invariant, a wrong hint,\n"
        "  a state it cannot bring back, or a limit that stopped it. 0 means no limit.\n"
        "  --until FLAG ends the search where the progress flag is set, as if the credits came.\n"
        "  --census prints what the states are made of: at rest or in the bar, the records and\n"
        "  item sets, the values each field takes and the states of each room.\n"
        "  --bar-states keeps every screen of the open bar as a state, --every-partner offers\n"
        "  every item as a mix's second one, --keys-kept keeps where the keys are, the mirror\n"
        "  room's light and the front door's lock in every state: the search without its cuts,\n"
        "  to check them. --hints-closer-reported prints the hints whose nearest way to do them\n"
        "  does not bring the credits closer, without failing for them.");
}

}  // namespace

int main(int argc, char** argv) {
    game::installRoomLayout();  // before any room clip is built
    long monkey = 0, soak = 0;
    std::string until;
    bool closerReported = false;
    uint32_t seed = 1;
    explore::SearchOptions o;
    o.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    o.hint = [] { return game::HintManager::stepFor(game::HintManager::facts()); };
    o.hintName = [](int i) { return std::string(game::HintManager::steps()[size_t(i)].key); };
    o.done = [] { return game::HintManager::doneSteps(game::HintManager::facts()); };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "explorer: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--max-states") o.maxStates = std::atol(value());
        else if (a == "--max-seconds") o.maxSeconds = std::atof(value());
        else if (a == "--threads") o.threads = std::max(1, std::atoi(value()));
        else if (a == "--until") {
            std::string flag = value();
            o.goal = [flag] { return game::GameStatus::getInstance().field(flag).asBool(); };
            until = flag;
        }
        else if (a == "--monkey") monkey = std::atol(value());
        else if (a == "--soak") soak = std::atol(value());
        else if (a == "--seed") seed = uint32_t(std::strtoul(value(), nullptr, 10));
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--census") o.census = true;
        else if (a == "--bar-states") o.barStates = true;
        else if (a == "--every-partner") o.everyPartner = true;
        else if (a == "--keys-kept") o.keysKept = true;
        else if (a == "--hints-closer-reported") closerReported = true;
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
    int rc = monkey > 0 ? runMonkey(monkey, seed) : soak > 0 ? runSoak(int(soak)) : runSearch(o, until, closerReported);
    std::fflush(nullptr);
#if DH_LEAK_CHECK
    // Under the sanitizers the explorer ends normally: the font caches are let go at exit, and
    // then LeakSanitizer checks what is left (a leak ends the run with its own exit code).
    return rc;
#else
    std::_Exit(rc);
#endif
}
