#pragma once
// The one modal question, with "Confirm" and "Cancel". The caller passes the finished text
// and the action to run on confirmation; either answer fades the panel out, sends a plain
// close event and takes the panel off its parent. A second tap can never run the action twice.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"
#include "engine/display/TextField.h"
#include "game/FadeSprite.h"
#include "game/navigation/TextLink.h"

namespace game {

class ConfirmPanel : public FadeSprite {
public:
    using Args = std::vector<std::string>;
    using Action = std::function<void(const Args&)>;

    void create(const std::string& text, Action action, Args args = {});

    const std::string& text() const { return text_; }
    bool closing() const { return closing_; }
    TextLink* confirmLink() const { return confirm_.get(); }
    TextLink* cancelLink() const { return cancel_.get(); }

protected:
    void onAdd() override;
    void activate() override;
    void onRemove() override;

private:
    void close();
    void closeStep();
    // Sizes the plate to the question: the text, then the links under it, and no empty room.
    void fitToText(eng::TextField* tf);

    std::string text_;
    Action action_;
    Args args_;
    eng::MovieClipPtr panel_;
    std::shared_ptr<TextLink> confirm_, cancel_;
    std::shared_ptr<eng::Shape> backdrop_;
    bool closing_ = false;
    eng::Connections taps_;
    eng::ScopedConnection closeStep_;
};

}  // namespace game
