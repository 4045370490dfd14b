#pragma once
// Plays a script of steps against a headless stage, one step per line, so that anyone can
// reproduce a moment of the game without writing C++:
//
//   # comments and blank lines are skipped
//   frames 24          advance 24 frames
//   ms 1500            advance at least 1500 ms
//   idle [max]         run until nothing moves
//   tap bg/hook        tap an object by its path of names
//   tapat 300 200      tap a stage point (also: press, move, release X Y)
//   key back           send a key (back, home, menu)
//   deactivate         the application goes to the background (activate: back again)
//   fps 0.01           change the frame rate
//   tree [path]        print the display tree (from an object)
//   find path          fail unless the object exists
//   echo text          print the text
//
// The game adds its own steps (the current scene, the subtitle line, the flags, screenshots).
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessDriver.h"

namespace eng {

class ScriptRunner {
public:
    using Args = std::vector<std::string>;
    // Answers false when the step failed; it writes what the player would see to out.
    using Command = std::function<bool(const Args& args, std::ostream& out)>;

    explicit ScriptRunner(HeadlessDriver& driver);
    void addCommand(const std::string& name, const std::string& usage, Command cmd);

    // Runs one line; answers false on an unknown step or a failed one.
    bool runLine(const std::string& line, std::ostream& out);
    // Runs lines until the first failure; answers whether all passed.
    bool run(std::istream& in, std::ostream& out);
    std::string usage() const;

    static Args split(const std::string& line);

private:
    HeadlessDriver& driver_;
    std::map<std::string, std::pair<std::string, Command>> commands_;
};

}  // namespace eng
