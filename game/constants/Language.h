#pragma once

namespace game {

// The display languages.
class Language {
public:
    static constexpr const char* CN = "cn";
    static constexpr const char* EN = "en";
};

}  // namespace game
