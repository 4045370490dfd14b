#pragma once
// Plays a script of steps against a headless stage, one step per line, so that anyone can
// reproduce a moment of the game without writing C++:
//
//   # comments and blank lines are skipped
//   frames 24          advance 24 frames
//   ms 1500            advance at least 1500 ms
//   idle [max]         run until nothing moves
//   tap bg/hook        tap an object by its path of names
//   tapat 300 200      tap a stage point (also: press, move, release X Y), in stage units
//   key back           send a key (back, home, menu)
//   keydown tab        hold Tab down (keyup tab lets it go)
//   deactivate         the application goes to the background (activate: back again)
//   fps 0.01           change the frame rate
//   tree [path]        print the display tree (from an object)
//   find path          print the object, fail unless it exists
//   echo text          print the text
//
// The game adds its own steps (the current scene, the subtitle line, the flags, screenshots).
//
// Every step is checked before it runs: the number of its arguments against its usage, its
// numbers against their ranges, its choices against the listed ones. Every step is bounded,
// and so is the script (its lines, their length, the frames it runs in all), so that no script,
// however it came about, runs without end or eats the memory. A failure names its reason and the
// line, and stops the script.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessDriver.h"

namespace eng {

class ScriptRunner {
public:
    using Args = std::vector<std::string>;
    // Answers false when the step failed, after writing why ("error: ...") to out; it also writes
    // what the player would see to out.
    using Command = std::function<bool(const Args& args, std::ostream& out)>;

    // The bounds of a step and of a script.
    static constexpr int64_t kMaxStepFrames = 100000;       // over an hour of play at 24 fps
    static constexpr int64_t kMaxScriptFrames = 1000000;    // all steps of a script together
    static constexpr double kMaxStepMs = 3600.0 * 1000;     // an hour of virtual time
    static constexpr double kMaxCoordinate = 100000;        // stage units, either way
    static constexpr double kMinFps = 0.001, kMaxFps = 1000;  // the stage's frame rates
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr int kMaxLines = 100000;

    // maxScriptFrames: the frames a script may run in all, kMaxScriptFrames or fewer (a fuzzer
    // playing the whole game keeps each input short).
    explicit ScriptRunner(HeadlessDriver& driver, int64_t maxScriptFrames = kMaxScriptFrames);
    // The usage gives the step's arguments after its name: a plain word is one argument, a word
    // in brackets an optional one, a word ending in "..." any number of them (at least one
    // unless bracketed), and a word with "|" one of the choices it lists ("back|home|menu").
    // The runner refuses a line that does not fit the usage before the step sees it.
    void addCommand(const std::string& name, const std::string& usage, Command cmd);

    // Runs one line; answers false on an unknown step, a line that does not fit the step's usage,
    // or a failed step.
    bool runLine(const std::string& line, std::ostream& out);
    // Runs lines until the first failure; answers whether all passed. A line too long, a byte
    // that no text holds (NUL), a script too long or running too many frames, and a stream that
    // cannot be read are failures too.
    bool run(std::istream& in, std::ostream& out);
    std::string usage() const;

    static Args split(const std::string& line);

    // Reads a whole number within [lo, hi] ("24"; not "2.5", "1e3", "0x10" or "-"); on failure
    // answers nothing and says why in the step's name.
    static std::optional<int64_t> wholeNumber(const std::string& step, const std::string& text, int64_t lo,
                                              int64_t hi, std::ostream& out);
    // Reads a finite decimal number within [lo, hi] ("1.5", "2e3"; not "nan", "inf" or "0x1p3").
    static std::optional<double> number(const std::string& step, const std::string& text, double lo, double hi,
                                        std::ostream& out);

    // Whether n more frames fit in the script's bound of frames; says why not in the step's name.
    // A step that runs frames of its own (a drag, a walk) asks before it runs them.
    bool framesLeft(const std::string& step, int64_t n, std::ostream& out) const;

private:
    struct Usage {
        std::string text;
        size_t required = 0, optional = 0;
        bool rest = false;  // any number after those
        std::vector<std::vector<std::string>> choices;  // per position; empty: any word
    };
    struct Entry {
        Usage usage;
        Command cmd;
    };
    static Usage parseUsage(const std::string& name, const std::string& usage);
    bool fits(const std::string& name, const Usage& u, const Args& a, std::ostream& out) const;
    // Runs up to n frames, fewer when the script's budget of frames is spent (which is an error).
    bool advanceFrames(const std::string& step, int64_t n, std::ostream& out);

    HeadlessDriver& driver_;
    std::map<std::string, Entry> commands_;
    uint64_t scriptStartFrame_ = 0;
    int64_t maxScriptFrames_;
};

}  // namespace eng
