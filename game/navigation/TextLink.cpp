/*
 * A text button with hover states that either owns a library clip as its child or drives a clip
 * handed to it. Both kinds send CLICK from the link itself, so listeners need not know which they
 * have. Once its clip leaves the stage the link is released and cannot be used again.
 */
#include "game/navigation/TextLink.h"

#include "engine/content/ClipLibrary.h"

namespace game {

TextLink::TextLink(std::string linkId, std::shared_ptr<eng::MovieClip> wrapped)
    : id(std::move(linkId)), clip_(std::move(wrapped)), wrapper_(clip_ != nullptr) {
    if (!wrapper_) {
        clip_ = eng::ClipLibrary::shared().createClip("AssetTextLink");
        addChild(clip_);
        setMouseChildren(false);  // a tap arrives at the link itself
        // An owned clip gets its hover handlers on entering the stage, and release() takes them
        // off on leaving.
        addedConn_ = addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
            if (e.target != this) return;
            attachHover(*this);
            removedConn_ = addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& r) {
                if (r.target == this) release();
            });
        });
    } else {
        clip_->setMouseChildren(false);
        attachHover(*clip_);
        // Taps on the clip are the link's taps.
        tapConn_ = clip_->addEventListener(eng::events::CLICK, [this](eng::Event& e) {
            // A wrapped clip is not a child of the link, so its click is sent again as a new event
            // with the same stage position.
            auto& pe = static_cast<eng::PointerEvent&>(e);
            eng::PointerEvent tap(eng::events::CLICK, pe.stageX, pe.stageY, false);
            dispatchEvent(tap);
        });
        removedConn_ = clip_->addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& r) {
            if (clip_ && r.target == clip_.get()) release();
        });
    }
    clip_->gotoAndStop("UP");
}

void TextLink::attachHover(eng::DisplayObject& source) {
    // Clearing first keeps repeated calls from stacking handlers.
    hover_.clear();
    hover_ += source.addEventListener(eng::events::ROLL_OVER, [this](eng::Event&) {
        if (enabled_) show("OVER");
    });
    hover_ += source.addEventListener(eng::events::ROLL_OUT, [this](eng::Event&) {
        if (enabled_) show("UP");
    });
}

void TextLink::show(const char* state) {
    if (!clip_) return;
    clip_->gotoAndStop(state);
    setLabel(label_);  // each state frame has its own label field and hit box
}

eng::TextField* TextLink::labelField() const {
    return clip_ ? dynamic_cast<eng::TextField*>(clip_->getChildByName("labelText")) : nullptr;
}

void TextLink::setLabel(const std::string& text) {
    label_ = text;
    auto tf = labelField();
    if (!tf) return;
    tf->setText(text);
    // With the field at x 10 and text 40 wide, the field becomes 45 wide, the hit box 50, and
    // cWidth() returns 55.
    tf->setWidth(tf->textWidth() + 5);
    if (auto hit = clip_->getChildByName("hitbox")) hit->setWidth(tf->x() + tf->textWidth());
}

double TextLink::cWidth() const {
    auto tf = labelField();
    return tf ? tf->x() + tf->width() : 0;
}

void TextLink::disable() {
    // Hover handlers check this flag, so a roll-out cannot replace the DISABLE frame.
    enabled_ = false;
    if (clip_) clip_->setMouseEnabled(false);
    if (!wrapper_) setMouseEnabled(false);
    show("DISABLE");
}

void TextLink::enable() {
    enabled_ = true;
    if (clip_) clip_->setMouseEnabled(true);
    if (!wrapper_) setMouseEnabled(true);
    show("UP");
}

void TextLink::hide() {
    if (clip_) clip_->setVisible(false);
}

void TextLink::release() {
    hover_.clear();
    tapConn_.disconnect();
    removedConn_.disconnect();
    // Only an owned clip is removed; a wrapped one stays with its parent. With clip_ empty, later
    // calls to show() or setLabel() change no display, and ItemMenu::actions() would list an empty
    // id for this link.
    if (!wrapper_ && clip_) removeChild(clip_.get());
    clip_.reset();
    id.clear();
}

}  // namespace game
