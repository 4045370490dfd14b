#pragma once
// The window's title in the language of the progress record: "医生的房子" in Chinese, "Doctor's
// House" in English (the label "game_title"). Shown at start-up and when a language is chosen.
namespace game {

class WindowTitle {
public:
    static void show();
};

}  // namespace game
