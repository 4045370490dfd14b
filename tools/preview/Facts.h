#pragma once
// A room's facts in one view: what the game's tables and code say of it and what its clip holds.
#include <ostream>
#include <string>
#include <string_view>

namespace preview {

// Prints the room's exits and doors with their rules, its ways in, the items it gives and takes,
// the progress fields it reads and writes, its text lines and its clip's named children. The
// game's clips must be installed (the files service); the lines are shown in lang. False, with nothing printed, for a name
// no room has.
bool printRoomFacts(std::string_view room, std::ostream& out, const std::string& lang = "en");

}  // namespace preview
