#pragma once
// Authored vector art (an SVG document) placed in the tree.
//
// The art's own box is its SVG size, with the registration point at `origin` (the top left of
// the art by default). It is drawn by the backend, rasterised once per output scale and cached;
// it takes hits by its declared hit shape, else by its box. A tap on art goes to its parent.
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"

namespace eng {

struct ArtSource {
    std::string key;  // unique: the file it came from, with a fragment if any
    std::string svg;  // the document
    double width = 0, height = 0;  // its size in stage units
    Point origin;                  // the registration point within the art
    Rect box() const { return {-origin.x, -origin.y, width, height}; }
};

class ArtObject : public DisplayObject {
public:
    explicit ArtObject(std::shared_ptr<const ArtSource> source) : source_(std::move(source)) {}
    DisplayKind kind() const override { return DisplayKind::Art; }
    const std::shared_ptr<const ArtSource>& source() const { return source_; }

    void setHitShape(std::shared_ptr<const Graphics> g) { hitShape_ = std::move(g); }
    const std::shared_ptr<const Graphics>& hitShape() const { return hitShape_; }

    Rect contentBounds() const override { return source_ ? source_->box() : Rect{}; }
    bool hitsContent(Point local) const override {
        if (hitShape_) return hitShape_->hits(local);
        return contentBounds().contains(local);
    }

private:
    std::shared_ptr<const ArtSource> source_;
    std::shared_ptr<const Graphics> hitShape_;
};

}  // namespace eng
