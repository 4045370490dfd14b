#pragma once
// The game's text button: a label on an authored clip with the states "UP", "OVER" and
// "DISABLE". Either a control of its own (with a fresh AssetTextLink inside it), or a wrapper
// around a text link clip that a screen already contains; a wrapper is not itself on the
// display tree, it drives the clip and sends the clip's taps as its own.
#include <memory>
#include <string>

#include "engine/display/MovieClip.h"
#include "engine/display/TextField.h"

namespace game {

class TextLink : public eng::Sprite {
public:
    explicit TextLink(std::string id = {}, std::shared_ptr<eng::MovieClip> wrapped = nullptr);

    std::string id;

    // Writes the text into the current state's label and sizes the label and the hit box to it.
    void setLabel(const std::string& text);
    const std::string& label() const { return label_; }
    // The right edge of the label: its x plus its width.
    double cWidth() const;
    void disable();
    void enable();
    void hide();

    eng::MovieClip* clip() const { return clip_.get(); }
    bool wraps() const { return wrapper_; }
    bool enabled() const { return enabled_; }

private:
    void show(const char* state);
    void attachHover(eng::DisplayObject& source);
    void release();
    eng::TextField* labelField() const;

    std::shared_ptr<eng::MovieClip> clip_;
    bool wrapper_ = false;
    bool enabled_ = true;
    std::string label_;
    eng::Connections hover_;
    eng::ScopedConnection addedConn_, removedConn_, tapConn_;
};

}  // namespace game
