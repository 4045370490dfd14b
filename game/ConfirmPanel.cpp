/*
 * Shows a question with a confirm and a cancel link over a dimmed stage and takes one answer.
 * create() must come first, as it builds the clip, sizes its plate to the text and hooks up the
 * links, which stay deaf until activate(). Either link starts close(), which fades the panel a
 * step per frame until closeStep() dispatches CLOSE and takes it off its parent. closing_ is
 * shared by these steps, so that neither a second tap nor a late activation counts once an answer
 * is given.
 */
#include "game/ConfirmPanel.h"

#include <algorithm>

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "game/constants/Game.h"
#include "game/managers/TextContentManager.h"

namespace game {

void ConfirmPanel::create(const std::string& text, Action action, Args args) {
    text_ = text;
    action_ = std::move(action);
    args_ = std::move(args);
    auto& texts = TextContentManager::getInstance();

    panel_ = eng::ClipLibrary::shared().createClip("AssetConfirmPanel");
    panel_->setName("panel");
    auto tf = panel_->findAs<eng::TextField>("tf");
    if (tf) {
        tf->setText(text);
        tf->setMouseEnabled(false);
    }
    const double left = tf ? tf->x() : 0;
    confirm_ = std::make_shared<TextLink>("confirm");
    confirm_->setName("confirm");
    confirm_->setLabel(texts.getLabel("confirm"));
    confirm_->setPosition(left, 5);
    cancel_ = std::make_shared<TextLink>("cancle");
    cancel_->setName("cancel");
    cancel_->setLabel(texts.getLabel("cancle"));
    panel_->addChild(confirm_);
    // fitToText() measures the links from these positions before moving them, so the gap of 10 has
    // to match the one there.
    cancel_->setPosition(left, confirm_->y() + confirm_->height() + 10);
    panel_->addChild(cancel_);
    fitToText(tf);
    panel_->setMouseChildren(false);  // the links wait for the fade-in
    panel_->setY(8);
    addChild(panel_);

    taps_ += confirm_->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        if (closing_) return;
        // The action may drop the last outside reference to this panel while args_ is still in
        // use.
        auto keep = weak_from_this().lock();
        close();  // links off first: a second tap finds nothing to run
        if (action_) action_(args_);
    });
    taps_ += cancel_->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        if (!closing_) close();
    });
}

void ConfirmPanel::fitToText(eng::TextField* tf) {
    auto plate = panel_->getChildByName("plate");
    // Without a text field or a plate with some height to divide by, the positions from create()
    // stand.
    if (!tf || !plate || plate->height() <= 0) return;
    // Top to bottom: a margin, the text, a gap, the rule, a gap, the links, a margin. The
    // plate is stretched to that height about its centre, the panel's origin.
    constexpr double kMargin = 17, kAboveRule = 14, kBelowRule = 9, kBottom = 28;
    const double text = std::max(tf->textHeight(), 1.0);
    const double links = cancel_->y() + cancel_->height() - confirm_->y();
    // With a text of 40 and links of 20 each, links is 50 and height 159: the text starts at
    // -62.5, the rule lies at -8.5 and the links run from 1.5 to 51.5, 28 above the lower edge.
    const double height = kMargin + text + kAboveRule + 1 + kBelowRule + links + kBottom;
    plate->setScaleY(plate->scaleY() * height / plate->height());
    const double top = -height / 2;
    tf->setY(top + kMargin);
    tf->setHeight(text);
    const double ruleY = tf->y() + text + kAboveRule;
    if (auto rule = panel_->getChildByName("rule")) rule->setY(ruleY);
    confirm_->setY(ruleY + 1 + kBelowRule);
    cancel_->setY(confirm_->y() + confirm_->height() + 10);
}

void ConfirmPanel::onAdd() {
    FadeSprite::onAdd();
    setMouseEnabled(true);  // the panel swallows taps from the start, its links wait
    setPosition(Game::STAGE_WIDTH / 2, Game::STAGE_HEIGHT / 2);
    if (!backdrop_) {
        backdrop_ = std::make_shared<eng::Shape>();
        backdrop_->setName("backdrop");
        // The panel's origin is at the stage centre, so the rectangle starts half a stage up and
        // left.
        backdrop_->graphics().fillRect(-Game::STAGE_WIDTH / 2, -Game::STAGE_HEIGHT / 2, Game::STAGE_WIDTH,
                                       Game::STAGE_HEIGHT, 0x000000, 0.8);
        addChildAt(backdrop_, 0);
    }
}

void ConfirmPanel::activate() {
    if (closing_ || !panel_) return;
    panel_->setMouseChildren(true);
    panel_->setY(0);
}

void ConfirmPanel::close() {
    closing_ = true;
    if (panel_) panel_->setMouseChildren(false);
    setMouseChildren(false);
    setMouseEnabled(true);
    closeStep_ = addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { closeStep(); });
}

void ConfirmPanel::closeStep() {
    // From full alpha this gives 0.5, 0.25, 0.125 and 0.0625, so the fourth frame ends the fade.
    setAlpha(alpha() / 2);
    if (alpha() >= 0.1) return;
    closeStep_.disconnect();
    auto keep = weak_from_this().lock();
    if (!parent()) return;
    eng::Event e(CLOSE);
    dispatchEvent(e);
    // A CLOSE listener may already have removed the panel.
    if (parent()) parent()->removeChild(this);
}

void ConfirmPanel::onRemove() {
    closeStep_.disconnect();
    taps_.clear();
    FadeSprite::onRemove();
}

}  // namespace game
