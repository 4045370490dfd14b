#pragma once
// A close-up with a keypad: ten digit buttons "btn0" … "btn9" and lamps that blink at every
// press. The digits typed are kept by the close-up and start empty on every visit; there is no
// display, no clear key and no length limit, so after a wrong digit only leaving and coming
// back gives a fresh try. The whole entry is compared as text after each digit, leading zeros
// and all; once it matches the keypad takes no more digits.
#include <string>
#include <vector>

#include "game/scenes/house/HouseRoom.h"
#include "game/utils/Effects.h"

namespace game {

class KeypadCloseUp : public HouseCloseUp {
public:
    const std::string& entered() const { return entered_; }
    // The code that opens it, read at each digit.
    virtual std::string code() const = 0;

protected:
    KeypadCloseUp(SceneId id, std::string roomId, std::vector<std::string> lamps)
        : HouseCloseUp(id, std::move(roomId)), lamps_(std::move(lamps)) {}

    // What the right code does; false when the keypad stays in view.
    virtual bool opened() = 0;

    void initRoom() override {
        for (char d = '0'; d <= '9'; ++d) {
            std::string name = std::string("btn") + d;
            initItem(name, [this, digit = name.substr(3)] { press(digit); });
        }
    }

private:
    void press(const std::string& digit) {
        if (open_) return;
        for (auto& lamp : lamps_)
            if (auto* clip = dynamic_cast<eng::MovieClip*>(getDisplayItem(lamp))) clip->gotoAndPlay(2);
        entered_ += digit;
        const std::string want = code();
        playEffect(entered_ == want ? "coderight" : entered_.size() == want.size() ? "codewrong" : "keypad");
        if (entered_ == want) open_ = opened();
    }

    std::vector<std::string> lamps_;
    std::string entered_;
    bool open_ = false;
};

}  // namespace game
