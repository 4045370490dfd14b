#pragma once
// What the credits say: the game's title (the labels catalogue's), the team and its roles, and
// every library, font and tool the game is made with, each with its licence, its copyright
// notice and the file of its licence text, read from the content's credits.xml. The credits
// roll shows it in the player's language; "doctors-house --licenses" prints it in both.
#include <string>
#include <vector>

namespace game::credits {

struct Entry {
    enum Kind { Title, Heading, Line, Work, Notice, Closing };
    Kind kind;
    std::string text;
};

// The credits in a language ("cn" or "en"), top to bottom. A missing or damaged credits.xml
// leaves the title and is traced: the roll still rolls.
std::vector<Entry> entries(const std::string& lang);
// As the roll shows them: rich text, one entry a line, headings set apart, notices small.
std::string rollMarkup(const std::string& lang);
// As plain text, one entry a line, for a terminal.
std::string plainText(const std::string& lang);
// The licence text files the credits name, the works' and the full texts they refer to (a
// file="" may name several, between spaces), as content paths ("licenses/SDL2.txt").
std::vector<std::string> licenceFiles();

}  // namespace game::credits
