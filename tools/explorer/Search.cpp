#include "tools/explorer/Search.h"

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <string_view>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/TextContentManager.h"
#include "game/managers/SceneIds.h"
#include "tools/explorer/Explore.h"

namespace explore {

namespace {

using Clock = std::chrono::steady_clock;

// A state's key is kept as 128 bits of hash: the visited set of a million states fits in a
// few dozen megabytes, and two different states share a hash with a chance far below 1e-20.
struct Hash {
    uint64_t a = 0, b = 0;
    bool operator==(const Hash&) const = default;
};
struct HashOfHash {
    size_t operator()(const Hash& h) const { return size_t(h.a ^ (h.b * 0x9E3779B97F4A7C15ull)); }
};
Hash hashOf(const std::string& s) {
    return {std::_Hash_bytes(s.data(), s.size(), 0x5bd1e995u), std::_Hash_bytes(s.data(), s.size(), 0xc2b2ae35u)};
}

// An anchor's snapshot is kept deflated: a save string is two kilobytes of field names that
// differ little from state to state, and most states are anchors.
std::string pack(const std::string& s) {
    uLongf size = compressBound(uLong(s.size()));
    std::string out(sizeof(uint32_t) + size, '\0');
    uint32_t length = uint32_t(s.size());
    std::memcpy(out.data(), &length, sizeof length);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + sizeof length), &size,
                  reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 6) != Z_OK)
        return {};
    out.resize(sizeof length + size);
    out.shrink_to_fit();
    return out;
}

std::string unpack(const std::string& packed) {
    uint32_t length = 0;
    if (packed.size() < sizeof length) return {};
    std::memcpy(&length, packed.data(), sizeof length);
    std::string out(length, '\0');
    uLongf size = length;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data() + sizeof length), uLong(packed.size() - sizeof length)) != Z_OK ||
        size != length)
        return {};
    return out;
}

struct Edge {
    int to;
    uint32_t label;
};

struct Node {
    Hash key;
    int parent = -1;   // the state it was first found from
    uint32_t via = 0;  // the action that found it
    int anchor = 0;    // the nearest room at rest on the way it was found by (itself for one)
    std::string snap;  // for an anchor: what restores it, packed
    std::vector<Edge> next;
    uint16_t room = 0;  // 1 + the index of its room, 0 off a room
    int16_t hint = -2;  // -2: never brought back, so never asked
    bool inRoom = false, explored = false, credits = false;
    bool rest = false;  // in a room with the bar closed
    uint64_t done = 0;
    uint64_t arrives = 0;  // for a credits state: the steps done where its last action arrives
};

// Tallies the keys of the states found (their text, before it is hashed), for the census.
struct CensusCounter {
    long atRest = 0, inBar = 0, offRoom = 0;
    std::unordered_set<std::string> records;
    std::unordered_set<uint64_t> recordsAndItems, itemSets;
    std::map<std::string, std::set<std::string>> fieldValues;
    std::map<std::string, long> roomStates, barModes;
    std::map<std::string, std::unordered_set<uint64_t>> roomRecords;

    // What the open bar is doing in a key's tail: what the strip is for, and whether an item's
    // menu or a question is up.
    static std::string barMode(std::string_view tail) {
        size_t end = tail.find('|', 1);
        std::string mode(tail.substr(6, end == std::string::npos ? std::string::npos : end - 6));
        if (tail.find("|menu:") != std::string::npos) mode += " with a menu";
        if (tail.find("|asks:") != std::string::npos) mode += " asking";
        return mode.empty() ? "browsing" : mode;
    }

    void count(const std::string& key) {
        size_t items = key.find("|items:"), at = key.find("|at:");
        if (items == std::string::npos || at == std::string::npos) return;
        std::string_view k(key), record = k.substr(0, items), held = k.substr(items, at - items);
        size_t open = key.find('(', at);
        std::string room = key.substr(at + 4, open == std::string::npos ? std::string::npos : open - at - 4);
        if (key.find("|screen", at) != std::string::npos) ++offRoom;
        else if (size_t v = key.find("|view:", at); v != std::string::npos) {
            ++inBar;
            ++barModes[barMode(k.substr(v))];
        }
        else ++atRest;
        std::hash<std::string_view> h;
        records.emplace(record);
        itemSets.insert(h(held));
        uint64_t both = h(k.substr(0, at));
        recordsAndItems.insert(both);
        ++roomStates[room];
        roomRecords[room].insert(both);
        for (size_t b = 0; b < record.size();) {
            size_t e = record.find('&', b), eq = record.find('=', b);
            if (e == std::string::npos) e = record.size();
            if (eq < e) fieldValues[std::string(record.substr(b, eq - b))].insert(std::string(record.substr(eq + 1, e - eq - 1)));
            b = e + 1;
        }
    }

    // The number of different records once the field is left out of each.
    size_t recordsWithout(const std::string& field) const {
        std::unordered_set<std::string> left;
        const std::string at = "&" + field + "=";
        for (auto& r : records) {
            std::string whole = "&" + r;  // each field of a record ends with '&'
            if (size_t b = whole.find(at); b != std::string::npos) whole.erase(b, whole.find('&', b + 1) - b);
            left.insert(std::move(whole));
        }
        return std::max<size_t>(1, left.size());
    }

    Census result() const {
        Census c;
        c.atRest = atRest, c.inBar = inBar, c.offRoom = offRoom;
        c.records = long(records.size()), c.recordsAndItems = long(recordsAndItems.size()), c.itemSets = long(itemSets.size());
        for (auto& [f, v] : fieldValues)
            if (v.size() > 1) {
                c.fieldValues.emplace_back(f, long(v.size()));
                c.fieldFactor.emplace_back(f, double(records.size()) / double(recordsWithout(f)));
            }
        for (auto& [r, n] : roomStates) c.roomStates.emplace_back(r, n);
        for (auto& [m, n] : barModes) c.barModes.emplace_back(m, n);
        for (auto& [r, v] : roomRecords) c.roomRecords.emplace_back(r, long(v.size()));
        auto most = [](auto& v) { std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second > b.second; }); };
        most(c.fieldValues), most(c.fieldFactor), most(c.roomStates), most(c.roomRecords), most(c.barModes);
        return c;
    }
};

struct Shared {
    CensusCounter census;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Node> nodes;
    std::unordered_map<Hash, int, HashOfHash> index;
    std::deque<int> frontier;
    std::vector<std::string> labels{""};
    std::unordered_map<std::string, uint32_t> labelIndex;
    std::vector<std::string> rooms;
    std::map<std::string, uint16_t> roomIndex;
    std::vector<std::string> faults;
    // The states in a room with the bar closed, by their key with the keys aside outside the
    // keyholes (their own key unless the search keeps where the keys are).
    std::unordered_set<Hash, HashOfHash> rest;
    // The ways through the open bar for each set of items held (see barMoves).
    std::unordered_map<std::string, std::vector<std::string>> barMoves;
    int busy = 0;
    bool stop = false;
    long actions = 0;

    uint32_t label(const std::string& a) {
        auto [it, added] = labelIndex.emplace(a, uint32_t(labels.size()));
        if (added) labels.push_back(a);
        return it->second;
    }
    uint16_t room(const std::string& r) {
        auto [it, added] = roomIndex.emplace(r, uint16_t(rooms.size() + 1));
        if (added) rooms.push_back(r);
        return it->second;
    }
    // The actions from the node's anchor to the node, and the anchor's snapshot.
    std::pair<std::string, std::vector<std::string>> wayFromAnchor(int i) {
        std::vector<std::string> way;
        int a = nodes[i].anchor;
        for (int j = i; j != a; j = nodes[j].parent) way.push_back(labels[nodes[j].via]);
        std::reverse(way.begin(), way.end());
        return {unpack(nodes[a].snap), way};
    }
    void fault(const std::string& what) {
        if (faults.size() < 50) faults.push_back(what);
    }
};

// The game brought to a state: the anchor's snapshot restored in place, else in a game booted
// anew (after a cutscene, the title, an open bar), and the actions after it; checked by its key.
bool bring(Session& s, const std::string& snap, const std::vector<std::string>& way, const Hash& key) {
    if (!s.restore(snap) && !(s.continueFrom(snap) && s.inRoom())) return false;
    for (auto& a : way)
        if (!s.act(a)) return false;
    return hashOf(s.canonicalKey()) == key;
}

void describeWay(std::string& out, const std::vector<std::string>& way) {
    for (auto& a : way) out += " [" + a + "]";
}

std::string joined(const std::vector<std::string>& taps) {
    std::string out;
    for (auto& t : taps) out += (out.empty() ? "" : Session::kThen) + t;
    return out;
}

// The ways through the open bar from a room, each of them one move: the bar is browsed from
// the room in one go, and only where a way ends (the record or the items changed, or the bar
// closed or left the room) is a state kept. Everything the bar offers is explored, screen by
// screen, with a visited set of its own, from the state the session stands in; "use" is left
// out, since what it does depends on the room (see usesOf).
//
// Why a way that changes nothing may be left out: it ends on a bar screen seen before, with the
// same record and items, and closing the bar from there leads back to the room as it was, since
// nothing but "use" acts on the room. And why one exploration serves every room where the same
// items are held: the strip, the menus, the books, the mixes, "burn" and "abandon" read the held
// items and nothing else (the menu reads the room only to offer "use"), so which ways change
// something is the same in every room. What a way does is not taken from here: each is played
// again in each state it starts from.
std::vector<std::string> exploreBar(Session& s, const std::string& snap, const std::vector<std::string>& way,
                                    const Hash& key, std::vector<std::string>& faults) {
    std::vector<std::string> moves;
    const std::string base = Session::recordAndItems();
    if (!s.act(Session::kBarButton)) return moves;
    std::unordered_set<Hash, HashOfHash> seen;
    std::deque<std::pair<std::vector<std::string>, Hash>> queue;
    Hash first = hashOf(s.canonicalKey());
    seen.insert(first);
    queue.push_back({{Session::kBarButton}, first});
    // The bar screen the session shows, if it is one of those found (known false when not).
    Hash showing = first;
    bool known = true;
    auto reach = [&](const std::vector<std::string>& taps, const Hash& h) {
        if (known && showing == h) return true;
        known = false;
        if (!bring(s, snap, way, key)) return false;
        for (auto& t : taps)
            if (!s.act(t)) return false;
        if (hashOf(s.canonicalKey()) != h) return false;
        showing = h;
        known = true;
        return true;
    };
    while (!queue.empty()) {
        auto [taps, h] = std::move(queue.front());
        queue.pop_front();
        if (!reach(taps, h)) {
            std::string what = "a screen of the open bar that does not come back:";
            describeWay(what, taps);
            faults.push_back(what);
            continue;
        }
        for (auto& a : s.actions(true)) {
            // Closing the bar leads back to the room as it was; "use" is played in each room.
            if (a == Session::kBarButton || a == "link:use" || a == "link:open") continue;
            if (!reach(taps, h)) break;
            known = false;
            if (!s.act(a)) continue;
            auto next = taps;
            next.push_back(a);
            if (!s.inRoom() || s.barClosed() || Session::recordAndItems() != base) {
                moves.push_back(joined(next));
                continue;
            }
            Hash k = hashOf(s.canonicalKey());
            showing = k;
            known = true;
            if (seen.insert(k).second) queue.push_back({std::move(next), k});
        }
    }
    return moves;
}

// "Use" on each item held that a rule of the game names for the room, one move each, to be
// played in the room: the menu offers it for an item that is used anywhere, and in one room only
// for an item that is used there alone. A use that no rule names for the room says the item
// cannot be used here and changes nothing, whatever the record holds: the rules are the only
// way "use" acts (the keys are used only in the keyholes' close-up). With no room: every use.
std::vector<std::string> usesOf(const std::vector<std::string>& items, const std::string& here) {
    std::vector<std::string> out;
    auto entries = game::TextContentManager::getInstance().xmllist().child("items");
    static const auto rules = game::ItemUseManager::ruleWays();
    auto named = [&](const std::string& item) {
        if (here.empty()) return true;  // every use, wherever the game is
        if (game::ItemUseManager::slotValue(item)) return here == game::Rooms::House32_1.name;
        return std::any_of(rules.begin(), rules.end(),
                           [&](auto& r) { return r.key == item && (!r.room || here == r.room.name); });
    };
    for (auto& item : items) {
        if (!named(item)) continue;
        auto entry = entries.child(item.find('^') != std::string::npos ? "combine" : item.c_str());
        auto offers = [&](const char* verb) { return std::string(entry.attribute(verb).value()) == "true"; };
        auto use = [&](const char* link) {
            out.push_back(joined({Session::kBarButton, "obj:main/items/itemClip/navigation/strip/" + item, link}));
        };
        if (offers("use") || offers("use_case")) use("link:use");
        if (offers("open")) use("link:open");
    }
    return out;
}

// The moves through the bar from the room the session stands in, with the bar closed: the
// ways that change something for the items held (explored once per set of items, in the first
// room they are held in) and "use" on each item.
std::vector<std::string> barMoves(Shared& sh, Session& s, const std::string& snap, const std::vector<std::string>& way,
                                  const Hash& key, bool everyUse) {
    auto held = game::Inventory::getInstance().itemList;
    std::sort(held.begin(), held.end());
    std::string items = joined(held);
    std::vector<std::string> moves;
    bool known;
    {
        std::lock_guard lock(sh.m);
        auto it = sh.barMoves.find(items);
        known = it != sh.barMoves.end();
        if (known) moves = it->second;
    }
    if (!known) {
        std::vector<std::string> faults;
        moves = exploreBar(s, snap, way, key, faults);
        std::lock_guard lock(sh.m);
        for (auto& f : faults) sh.fault(f);
        sh.barMoves.emplace(items, moves);
    }
    // A game broken on purpose may use an item where no rule of the table names it.
    auto uses = usesOf(held, everyUse ? std::string() : s.scene());
    moves.insert(moves.end(), uses.begin(), uses.end());
    return moves;
}

void work(Shared& sh, const SearchOptions& o, Clock::time_point begin) {
    eng::ThreadServices own;
    Session s;
    s.afterBoot = o.tamper;
    s.onePartnerRefused = !o.everyPartner;
    s.keysAsideOutside = !o.keysKept;
    if (!s.newGame()) {
        std::lock_guard lock(sh.m);
        sh.fault("New Game does not lead to a room");
        sh.stop = true;
        sh.cv.notify_all();
        return;
    }
    for (;;) {
        int i;
        std::string snap;
        std::vector<std::string> way;
        Hash key;
        {
            std::unique_lock lock(sh.m);
            sh.cv.wait(lock, [&] { return sh.stop || !sh.frontier.empty() || sh.busy == 0; });
            if (sh.stop || sh.frontier.empty()) {
                sh.cv.notify_all();
                return;
            }
            double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
            if ((o.maxSeconds > 0 && elapsed > o.maxSeconds) || (o.maxStates && long(sh.nodes.size()) >= o.maxStates)) {
                sh.stop = true;
                sh.cv.notify_all();
                return;
            }
            i = sh.frontier.front();
            sh.frontier.pop_front();
            ++sh.busy;
            std::tie(snap, way) = sh.wayFromAnchor(i);
            key = sh.nodes[i].key;
        }
        auto finish = [&] {
            std::lock_guard lock(sh.m);
            sh.nodes[i].explored = true;
            --sh.busy;
            sh.cv.notify_all();
        };
        if (!bring(s, snap, way, key)) {
            std::string what = "a state that its snapshot and the taps after it do not bring back:";
            describeWay(what, way);
            std::lock_guard lock(sh.m);
            sh.fault(what);
            sh.nodes[i].explored = true;
            --sh.busy;
            sh.cv.notify_all();
            continue;
        }
        {
            int hint = o.hint ? o.hint() : -1;
            uint64_t done = o.done ? o.done() : 0;
            std::lock_guard lock(sh.m);
            sh.nodes[i].hint = int16_t(hint);
            sh.nodes[i].done = done;
        }
        bool inBar = !s.barClosed();
        auto actions = s.actions(inBar);
        bool fresh = true;
        if (auto bar = std::find(actions.begin(), actions.end(), Session::kBarButton);
            !o.barStates && !inBar && s.inRoom() && bar != actions.end()) {
            actions.erase(bar);
            auto moves = barMoves(sh, s, snap, way, key, bool(o.tamper));
            actions.insert(actions.end(), moves.begin(), moves.end());
            fresh = false;
        }
        for (auto& a : actions) {
            if (!fresh && !bring(s, snap, way, key)) break;
            fresh = false;
            if (!s.act(a)) {
                fresh = hashOf(s.canonicalKey()) == key;
                continue;
            }
            auto broken = s.invariants();
            bool credits = s.creditsSeen() || (o.goal && s.inRoom() && o.goal());
            // The credits end the story: every step is done by then.
            uint64_t arrives = s.creditsSeen() ? ~uint64_t(0) : credits && o.done ? o.done() : 0;
            std::string k, newSnap, room;
            bool anchor = false, inRoom = s.inRoom(), rest = inRoom && s.barClosed();
            Hash merged;
            if (!credits) {
                k = s.canonicalKey();
                if (rest) merged = s.keysAsideOutside ? hashOf(k) : hashOf(s.canonicalKey(true));
                anchor = s.atAnchor();
                if (anchor) newSnap = Session::snapshot();
                if (inRoom) room = s.scene();
            }
            Hash h = hashOf(k);
            fresh = !credits && h == key;
            std::lock_guard lock(sh.m);
            ++sh.actions;
            uint32_t label = sh.label(a);
            for (auto& b : broken) {
                std::string what = b + "\n    after";
                auto [_, w] = sh.wayFromAnchor(i);
                describeWay(what, w);
                what += " [" + a + "] from a snapshot";
                sh.fault(what);
            }
            if (credits) {
                sh.nodes[i].credits = true;
                sh.nodes[i].arrives |= arrives;
                continue;
            }
            if (rest) sh.rest.insert(merged);
            auto [it, added] = sh.index.emplace(h, int(sh.nodes.size()));
            if (added) {
                if (o.census) sh.census.count(k);
                Node n;
                n.key = h;
                n.parent = i;
                n.via = label;
                n.inRoom = inRoom;
                n.rest = rest;
                if (inRoom) n.room = sh.room(room);
                if (anchor) {
                    n.anchor = it->second;
                    n.snap = pack(newSnap);
                } else {
                    n.anchor = sh.nodes[i].anchor;
                }
                sh.nodes.push_back(std::move(n));
                sh.frontier.push_back(it->second);
                sh.cv.notify_one();
            }
            if (it->second != i) sh.nodes[i].next.push_back({it->second, label});
        }
        finish();
        if (o.verbose) {
            std::lock_guard lock(sh.m);
            if (sh.nodes.size() % 1000 < 8)
                std::fprintf(stderr, "explorer: %zu states, %zu queued, %.0f s\n", sh.nodes.size(), sh.frontier.size(),
                             std::chrono::duration<double>(Clock::now() - begin).count());
        }
    }
}

// Breadth first over the edges from a set of starts, forwards or backwards; -1 where not reached.
std::vector<int> distances(const std::vector<std::vector<int>>& adj, const std::vector<int>& starts, int first,
                           const std::function<bool(int)>& allowed, std::vector<int>* via = nullptr) {
    std::vector<int> d(adj.size(), -1);
    std::deque<int> q;
    for (int s : starts)
        if (allowed(s) && d[s] < 0) d[s] = first, q.push_back(s);
    if (via) via->assign(adj.size(), -1);
    while (!q.empty()) {
        int i = q.front();
        q.pop_front();
        for (int n : adj[i])
            if (d[n] < 0 && allowed(n)) {
                d[n] = d[i] + 1;
                if (via) (*via)[n] = i;
                q.push_back(n);
            }
    }
    return d;
}

}  // namespace

SearchResult exhaustiveSearch(const SearchOptions& o) {
    auto begin = Clock::now();
    SearchResult r;
    Shared sh;
    // The threads only read the library: every clip is built before they start.
    eng::ClipLibrary::shared().buildEverything();
    {
        // The first state: New Game, in a session of its own.
        eng::ThreadServices own;
        Session s;
        s.afterBoot = o.tamper;
        s.keysAsideOutside = !o.keysKept;
        if (!s.newGame()) {
            r.faults.push_back("New Game does not lead to a room");
            return r;
        }
        Node n;
        std::string first = s.canonicalKey();
        if (o.census) sh.census.count(first);
        n.key = hashOf(first);
        n.snap = pack(Session::snapshot());
        n.inRoom = n.rest = true;
        n.room = sh.room(s.scene());
        sh.rest.insert(hashOf(s.canonicalKey(true)));
        for (auto& b : s.invariants()) sh.fault(b + " at New Game");
        sh.index.emplace(n.key, 0);
        sh.nodes.push_back(std::move(n));
        sh.frontier.push_back(0);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, o.threads); ++t) threads.emplace_back([&] { work(sh, o, begin); });
    for (auto& t : threads) t.join();
    r.exhausted = !sh.stop && sh.frontier.empty();

    const int n = int(sh.nodes.size());
    std::vector<std::vector<int>> fwd(n), back(n);
    std::vector<int> creditNodes;
    for (int i = 0; i < n; ++i) {
        for (auto& e : sh.nodes[i].next) fwd[i].push_back(e.to), back[e.to].push_back(i);
        if (sh.nodes[i].credits) creditNodes.push_back(i);
        r.explored += sh.nodes[i].explored;
        r.anchors += !sh.nodes[i].snap.empty();
    }
    // Every rest state but New Game's is found by an action, which counts it; New Game is one.
    r.restStates = long(sh.rest.size());
    for (auto& h : sh.rest) r.restDigest += h.a ^ (h.b >> 1);
    r.barItemSets = long(sh.barMoves.size());
    auto all = [](int) { return true; };
    std::vector<int> pred;
    auto fromStart = distances(fwd, {0}, 0, all, &pred);
    auto label = [&](int from, int to) {
        for (auto& e : sh.nodes[from].next)
            if (e.to == to) return sh.labels[e.label];
        return std::string("?");
    };
    auto wayTo = [&](int i) {
        std::vector<std::string> way;
        for (; i > 0 && pred[i] >= 0; i = pred[i]) way.push_back(label(pred[i], i));
        std::reverse(way.begin(), way.end());
        // Tap by tap: a move through the bar is its taps.
        std::vector<std::string> taps;
        for (auto& move : way)
            for (auto& t : Session::taps(move)) taps.push_back(t);
        return taps;
    };
    // One action from a credits state shows the credits.
    auto toCredits = distances(back, creditNodes, 1, all);
    // A state not yet explored may still reach the credits: only the others can be dead ends.
    std::vector<int> openNodes;
    for (int i = 0; i < n; ++i)
        if (!sh.nodes[i].explored) openNodes.push_back(i);
    auto toOpen = distances(back, openNodes, 0, all);
    std::vector<int> dead;
    for (int i = 0; i < n; ++i)
        if (toCredits[i] < 0 && toOpen[i] < 0) dead.push_back(i);
    std::sort(dead.begin(), dead.end(), [&](int a, int b) { return fromStart[a] < fromStart[b]; });
    r.deadEndCount = long(dead.size());
    for (size_t k = 0; k < dead.size() && k < 10; ++k) {
        DeadEnd d;
        d.way = wayTo(dead[k]);
        d.state = sh.nodes[dead[k]].inRoom ? "in " + sh.rooms[sh.nodes[dead[k]].room - 1] : "off a room";
        r.deadEnds.push_back(std::move(d));
    }
    int longest = -1;
    for (int i = 0; i < n; ++i)
        if (toCredits[i] > r.longestToCredits) r.longestToCredits = toCredits[i], longest = i;
    if (longest >= 0) r.longestFrom = wayTo(longest);
    if (!creditNodes.empty()) {
        int best = *std::min_element(creditNodes.begin(), creditNodes.end(), [&](int a, int b) {
            return (fromStart[a] < 0 ? 1 << 30 : fromStart[a]) < (fromStart[b] < 0 ? 1 << 30 : fromStart[b]);
        });
        r.toCredits = wayTo(best);
        r.toCredits.push_back("(the credits)");
    }

    // Hints: in every room state the first matching hint exists and is not done yet; doing it is
    // possible there and brings the credits strictly closer: every nearest state where its step
    // is done lies fewer moves from the credits than the state the hint was given in; and every
    // way from there to the credits does it.
    if (o.hint) {
        std::set<int> used;
        for (int i = 0; i < n; ++i)
            if (sh.nodes[i].inRoom && sh.nodes[i].explored && sh.nodes[i].hint >= 0) used.insert(sh.nodes[i].hint);
        // Per hint: the states that reach the credits without ever doing its step.
        std::map<int, std::vector<int>> without;
        for (int h : used) {
            uint64_t bit = uint64_t(1) << h;
            std::vector<int> ends;
            for (int c : creditNodes)
                if (!(sh.nodes[c].arrives & bit)) ends.push_back(c);
            without[h] = distances(back, ends, 1, [&](int i) { return !(sh.nodes[i].done & bit); });
        }
        // Per hint: how many moves away the nearest state with its step done is (a move into the
        // credits that does it counts, the credits standing 0 moves from themselves), and how
        // far from the credits the farthest of those nearest states is.
        constexpr int kFar = 1 << 30;
        std::map<int, std::tuple<std::vector<int>, std::vector<int>, std::vector<int>>> nearest;
        for (int h : used) {
            uint64_t bit = uint64_t(1) << h;
            auto& [d, worst, best] = nearest[h];
            d.assign(n, -1);
            worst.assign(n, -1);
            best.assign(n, -1);
            std::vector<int> order;
            for (int i = 0; i < n; ++i)
                if (sh.nodes[i].done & bit) d[i] = 0, order.push_back(i);
            for (int c : creditNodes)
                if (d[c] < 0 && (sh.nodes[c].arrives & bit)) d[c] = 1, order.push_back(c);
            for (size_t q = 0; q < order.size(); ++q)
                for (int p : back[order[q]])
                    if (d[p] < 0) d[p] = d[order[q]] + 1, order.push_back(p);
            for (int i : order) {
                if (d[i] == 0) {
                    worst[i] = best[i] = toCredits[i] < 0 ? kFar : toCredits[i];
                    continue;
                }
                bool arrives = d[i] == 1 && (sh.nodes[i].arrives & bit);
                int w = arrives ? 0 : -1, b = arrives ? 0 : kFar;
                for (int j : fwd[i])
                    if (d[j] == d[i] - 1) w = std::max(w, worst[j]), b = std::min(b, best[j]);
                worst[i] = w;
                best[i] = b;
            }
        }
        auto step = [&](int h) { return o.hintName ? "\"" + o.hintName(h) + "\"" : std::to_string(h); };
        auto wrong = [&](int i, const std::string& why, bool notCloser = false) {
            ++(notCloser ? r.hintsNotCloser : r.hintFaultCount);
            // The first of each step is printed, nearest New Game first.
            if (r.hintFaultsByStep[step(sh.nodes[i].hint)]++ || r.hintFaults.size() >= 20) return;
            std::string line = why + "; the way there from New Game:";
            describeWay(line, wayTo(i));
            line += "\n  the shortest way from there:";
            std::vector<std::string> ahead;
            for (int k = i; k >= 0 && toCredits[k] > 1 && ahead.size() < 12;) {
                int next = -1;
                for (auto& e : sh.nodes[k].next)
                    if (toCredits[e.to] == toCredits[k] - 1) {
                        next = e.to;
                        ahead.push_back(sh.labels[e.label]);
                        break;
                    }
                k = next;
            }
            describeWay(line, ahead);
            r.hintFaults.push_back(line);
        };
        for (int i = 0; i < n; ++i) {
            const Node& nd = sh.nodes[i];
            if (!nd.inRoom || !nd.explored || nd.hint == -2) continue;
            ++r.hintsChecked;
            std::string at = "in " + sh.rooms[nd.room - 1];
            if (nd.hint < 0) {
                wrong(i, "no hint matches " + at);
                continue;
            }
            uint64_t bit = uint64_t(1) << nd.hint;
            // Searching a part of the story, a hint at a step the part can be done without from
            // New Game is for later in the story: it is checked where the credits end the search.
            if (o.goal && without[nd.hint][0] >= 0) {
                --r.hintsChecked;
                ++r.hintsForLater;
                continue;
            }
            if (nd.done & bit) wrong(i, "the hint " + step(nd.hint) + " names a step already done " + at);
            else if (without[nd.hint][i] >= 0)
                wrong(i, "the hint " + step(nd.hint) + " names a step the credits can be reached without, " + at);
            else if (auto& [d, worst, best] = nearest[nd.hint]; d[i] < 0)
                wrong(i, "the hint " + step(nd.hint) + " names a step that cannot be done from " + at);
            else if (toCredits[i] >= 0 && worst[i] >= toCredits[i])
                wrong(i, "the hint " + step(nd.hint) + ", done the nearest way (" + std::to_string(d[i]) +
                             " moves), leaves the credits " + std::to_string(worst[i]) + " (best " + std::to_string(best[i]) + ") moves away instead of " +
                             std::to_string(toCredits[i]) + ", " + at,
                      true);
        }
    }

    if (o.census) r.census = sh.census.result();
    r.states = n;
    r.actions = sh.actions;
    r.rooms = sh.rooms;
    std::sort(r.rooms.begin(), r.rooms.end());
    r.faults = sh.faults;
    r.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    r.peakKb = ru.ru_maxrss;
    return r;
}

}  // namespace explore
