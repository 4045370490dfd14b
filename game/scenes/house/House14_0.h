#pragma once
// House14_0: The telephone.
// Its ways out are the rows of "House14_0" in HouseExits.cpp.
#include "game/scenes/house/HouseRoom.h"

namespace game {

class House14_0 final : public HouseCloseUp {
public:
    using HouseCloseUp::HouseCloseUp;

protected:
    // The telephone: dead without its wire; with it, the ending once the old man has asked for
    // an ambulance.
    void initRoom() override {
        auto phone = [this] {
            if (!is(Flags::isWireUsed)) say("wire_need");
            else if (!is(Flags::isReadyEnding)) say("wire_eq");
            else playCutscene(Scenes::EndingMovie, "1");
        };
        initItem("phone_btn", phone);
        // The fitted wire, drawn from the telephone to the socket, answers as the telephone does.
        initItem("wire", phone, is(Flags::isWireUsed));
    }
    void introEnded() override { say(is(Flags::isWireUsed) ? "wire_eq" : "wire_need"); }
};

}  // namespace game
