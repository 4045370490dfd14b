#pragma once
// Base of panels and menus: fades in when it comes on the stage and takes input only when the
// fade has ended.
#include "engine/display/DisplayObject.h"

namespace game {

class FadeSprite : public eng::Sprite {
public:
    FadeSprite();
    // The plain close event of panels, prompt bars and the book.
    static constexpr const char* CLOSE = "close";

protected:
    virtual void onAdd();
    virtual void onRemove();
    virtual void showHandler();
    // After the fade-in, and when leaving the stage.
    virtual void activate() {}
    virtual void deactivate() {}

private:
    eng::ScopedConnection addConn_, removeConn_, stepConn_;
};

}  // namespace game
