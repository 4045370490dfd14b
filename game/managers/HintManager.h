#pragma once
// Hints for the game under way. The story's steps stand in a table, in the order the story
// takes them, each with the condition on the progress record and the items that shows it done;
// the hint is the first step not done yet (of those hinted where the player is). Each step has two lines in the subtitle catalogue:
// "hint_KEY", a nudge, and "hint_KEY_more", the answer, which the second tap in a row brings.
// An answer never gives the note's password, the pad's code or the keyholes' order: it says
// where they are written.
//
// A condition is alternatives joined by "|", each of them terms joined by "&"; a term is a
// progress flag ("isHook"), a flag that must be false ("!isPlaneOnTree") or an item held or set
// aside ("item:helppaper") or the room the player stands in ("in:House05"), and "!" before any
// term asks that it does not hold ("!in:House32_1"). The last step's
// condition is empty: it is done by the credits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct HintStep {
    const char* key;   // the lines are "hint_" + key and "hint_" + key + "_more"
    const char* done;  // the condition that shows the step done
    // Where the step is hinted, when not everywhere: a step the story leaves for later may be
    // cheapest to do where the player passes by.
    const char* when = nullptr;
};

// What a condition reads: the progress flags and the items.
struct HintFacts {
    std::function<bool(std::string_view)> flag;
    std::vector<std::string> items;  // held and set aside
    std::string room;                // the room the game is in ("House05")
};

class HintManager {
public:
    static const std::vector<HintStep>& steps();
    static bool holds(std::string_view condition, const HintFacts& facts);
    // The first step not done: -1 when every one is.
    static int stepFor(const HintFacts& facts);
    // Bit i set when step i is done.
    static uint64_t doneSteps(const HintFacts& facts);

    // The running game's facts; and the saved game's, for the title (none without a save that
    // loads).
    static HintFacts facts();
    static std::optional<HintFacts> savedFacts();

    // The text key of the line for a tap: the step's nudge, or its answer when the tap before
    // asked for the same step. "hint_new" when there is no game to hint at.
    std::string lineFor(const std::optional<HintFacts>& facts);
    // Shows that line as the subtitle.
    void tap(const std::optional<HintFacts>& facts);

private:
    int last_ = -2;  // the step the tap before named
};

}  // namespace game
