/*
 * Builds clips and boxes in code and logs clip events, so that tests need no loaded assets.
 * Builder calls chain and fill one Timeline, which make() then hands to a new clip. EventLog notes
 * the events a clip dispatches, such as "GO@3".
 */
#pragma once
// Small builders for timelines and trees made in code.
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/display/MovieClip.h"

namespace fx {

struct TimelineBuilder {
    std::shared_ptr<eng::Timeline> t = std::make_shared<eng::Timeline>();
    explicit TimelineBuilder(int frames, std::string name = "test") {
        t->totalFrames = frames;
        t->name = std::move(name);
    }
    TimelineBuilder& label(const std::string& l, int f) {
        t->addLabel(l, f);
        return *this;
    }
    TimelineBuilder& stopAt(int f) {
        t->addAction(f, {eng::FrameAction::Stop, {}});
        return *this;
    }
    TimelineBuilder& event(int f, const std::string& e) {
        t->addAction(f, {eng::FrameAction::Dispatch, e});
        return *this;
    }
    TimelineBuilder& child(eng::ChildDef d) {
        t->children.push_back(std::move(d));
        return *this;
    }
    // Clips made from one builder, or from copies of it, are given the same Timeline object.
    std::shared_ptr<eng::MovieClip> make() const { return std::make_shared<eng::MovieClip>(t); }
};

// Records the events a dispatcher sends, with the frame of the clip at that moment.
struct EventLog {
    std::vector<std::string> items;
    eng::Connections conns;
    void watch(eng::MovieClip& mc, const std::string& type) {
        // Holds references to both the log and the clip, so neither may move or go away while
        // events can still arrive.
        conns += mc.addEventListener(type, [this, &mc, type](eng::Event&) {
            items.push_back(type + "@" + std::to_string(mc.currentFrame()));
        });
    }
};

inline std::shared_ptr<eng::Sprite> box(double x, double y, double w, double h, const std::string& name = {},
                                        double alpha = 1) {
    auto s = std::make_shared<eng::Sprite>();
    s->setName(name);
    s->setPosition(x, y);
    // Drawn from the local origin; x and y only place the sprite.
    s->graphics().fillRect(0, 0, w, h, 0xff0000, alpha);
    return s;
}

}  // namespace fx
