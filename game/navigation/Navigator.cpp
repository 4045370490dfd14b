/*
 * Wraps an item's clip so that its centre lies on the sprite's origin, which lets the strip place
 * and scale icons by their centres. The constructor does all the building; leaving the stage
 * empties the sprite for good, so an icon shown again has to be a new object.
 */
#include "game/navigation/Navigator.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "game/managers/GameStatus.h"

namespace game {

Navigator::Navigator(std::string key) : id(std::move(key)) {
    setName(id);
    // A mixture has no drawing of its own.
    const std::string clipName = id.find('^') != std::string::npos ? "combine" : id;
    icon_ = eng::ClipLibrary::shared().createClip(clipName);
    icon_->gotoAndStop(1);
    addChild(icon_);
    setMouseChildren(false);  // a tap anywhere lands on the navigator

    if (id == "helppaper") {
        if (auto code = icon_->findAs<eng::TextField>("codetxt")) {
            code->setText("");
            const std::string pswd = GameStatus::getInstance().pswdOnPaper();
            std::string shown;
            // At most six characters are shown; a shorter text appears whole.
            for (size_t i = 0; i < pswd.size() && i < 6; ++i) {
                shown += pswd[i];
                code->setText(shown);
            }
        }
    }

    // Measured after the text is set. Bounds starting at x 10 and 60 wide put the icon at -40, and
    // the second measurement gives the plate its shifted box, from -30 to 30.
    eng::Rect b = icon_->getBounds(this);
    icon_->setPosition(-(b.x + b.width / 2), -(b.y + b.height / 2));
    b = icon_->getBounds(this);
    hitArea_ = std::make_shared<eng::Shape>();
    hitArea_->graphics().fillRect(b.x, b.y, b.width, b.height, 0x000000, 0);
    addChildAt(hitArea_, 0);

    removedConn_ = addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        if (e.target != this) return;
        removedConn_.disconnect();
        if (icon_) removeChild(icon_.get());
        if (hitArea_) removeChild(hitArea_.get());
    });
}

void Navigator::doAction(const std::string& action) {
    if (action != "flip" || !icon_) return;
    // The first flip plays SIDE1, the second SIDE2, and so on in turn.
    icon_->gotoAndPlay(toggle_ ? "SIDE2" : "SIDE1");
    toggle_ = !toggle_;
}

}  // namespace game
