#pragma once
// The exhaustive search: every state the player can reach from "New Game", each action a
// player can take in each of them, on several threads at once, each with its own headless game
// and all sharing one frontier and one visited set. A state is restored from the snapshot of
// the nearest room at rest before it (a fresh scene on the record) and the few taps after it,
// never by replaying from New Game.
//
// At the end the search knows every reachable state, which of them can still reach the
// credits, and the shortest way from New Game to each.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace explore {

class Session;

struct SearchOptions {
    int threads = 1;
    double maxSeconds = 0;  // 0: no limit; a search stopped by it is not exhausted
    long maxStates = 0;     // 0: no limit
    bool verbose = false;
    // Breaks the game on purpose in every session (a test's fixture); runs after each boot.
    std::function<void()> tamper;
    // The hint the game gives in the state the session stands in: its index in the table, -1
    // for none; and which of the table's steps are done there (bit i for step i).
    std::function<int()> hint;
    std::function<uint64_t()> done;
    std::function<std::string(int)> hintName;  // the name of the table's step i
    // Where the search ends instead of the credits (a part of the story): a state in which it
    // holds counts as arrived and is not explored further.
    std::function<bool()> goal;
    // Counts what the states are made of (see Census), for finding what multiplies them.
    bool census = false;
    // The checks of the search's cuts: every screen of the open bar kept as a state of its
    // own (instead of each way through the bar taken as one move from the room), and every
    // item offered as a mix's second one (instead of one refused partner for all of them).
    bool barStates = false;
    bool everyPartner = false;
    // And where the keys are (held or in the keyholes), the mirror room's light and the front
    // door's lock once the door is broken kept in every state (see Session::canonicalKey).
    bool keysKept = false;
};

// What the found states are made of: how many stand in a room at rest and how many in the open
// bar or off a room, how many different records and item sets they carry, how many values each
// field of the record takes, and how many states each room holds. The product of the values of
// the fields that vary independently is what the search multiplies.
struct Census {
    long atRest = 0, inBar = 0, offRoom = 0;
    long records = 0;          // different records (the fields alone)
    long recordsAndItems = 0;  // different records with the items held and set aside
    long itemSets = 0;         // different sets of items held and set aside
    std::vector<std::pair<std::string, long>> fieldValues;  // field -> values seen, most first
    // field -> how many times more records there are than with the field left out, most first
    std::vector<std::pair<std::string, double>> fieldFactor;
    std::vector<std::pair<std::string, long>> roomStates;   // room -> states, most first
    std::vector<std::pair<std::string, long>> roomRecords;  // room -> records with items, most first
    std::vector<std::pair<std::string, long>> barModes;     // what the open bar does -> states
};

struct DeadEnd {
    std::vector<std::string> way;  // the shortest way there from New Game, tap by tap
    std::string state;             // the state's description
};

struct SearchResult {
    long states = 0, explored = 0, actions = 0, anchors = 0;
    bool exhausted = false;
    double seconds = 0;
    long peakKb = 0;
    std::vector<std::string> rooms;        // every room a state stands in
    std::vector<DeadEnd> deadEnds;         // the first few, nearest New Game first
    long deadEndCount = 0;
    // The states in a room with the bar closed, and a digest of them that does not depend on
    // the order they were found in: two searches that reach the same states give the same.
    long restStates = 0;
    uint64_t restDigest = 0;
    long barItemSets = 0;                  // the sets of items whose bar was explored
    int longestToCredits = 0;              // the longest of the shortest ways to the credits, in moves
    std::vector<std::string> longestFrom;  // the way from New Game to where it starts
    std::vector<std::string> toCredits;    // the shortest way from New Game to the credits
    std::vector<std::string> faults;       // broken invariants, states that do not restore
    // Hints: the states where the hint was checked, and those where it was wrong.
    long hintsChecked = 0;
    long hintsForLater = 0;  // searching a part of the story: hints at steps after it
    std::vector<std::string> hintFaults;
    long hintFaultCount = 0;
    long hintsNotCloser = 0;  // hints whose nearest way to do them does not bring the credits closer
    std::map<std::string, long> hintFaultsByStep;  // the wrong hints by the step they name
    Census census;  // filled when the options ask for it
};

SearchResult exhaustiveSearch(const SearchOptions& options);

}  // namespace explore
