#pragma once
// Where the lines of a Chinese question may break. Chinese is written without spaces and the
// layout may break between any two of its characters, so a wrapped question could cut an item's
// name or a word of its own in two ("一个盘/子"). A question filled here breaks only on either
// side of a name (outside its quotation marks) and after punctuation: the characters between are
// held together by word joiners (U+2060), the places between marked by zero-width spaces
// (U+200B). Neither draws anything. Other languages break at their spaces and are filled as
// they are.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::linebreaks {

inline constexpr std::string_view kBreak = "\u200B";  // a line may break here
inline constexpr std::string_view kJoin = "\u2060";   // no line breaks here

// The question with each placeholder ("{a}") replaced by its value, in a language.
std::string fillQuestion(std::string text, const std::vector<std::pair<std::string, std::string>>& values,
                         const std::string& lang);

// Each paragraph's last words held together, so that a wrapped paragraph never ends on a line
// holding one word alone: in English its last two words (a no-break space between them), in
// Chinese its last three characters with the punctuation after them. Markup tags are left as
// they are.
std::string keepEndsTogether(const std::string& text, const std::string& lang);

// The text as a reader reads it: without the break controls, a no-break space as a space.
std::string readable(const std::string& text);

// Whether a character draws nothing and only steers line breaks (the two above).
bool isBreakControl(char32_t c);

}  // namespace game::linebreaks
