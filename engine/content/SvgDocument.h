#pragma once
// An SVG file as the clip library knows it: its size, its elements by id, the box of an
// element in stage units, and a document drawing one element alone.
//
// A room's SVG holds its layers as named elements ("backdrop", "hook", hidden "lamp-on"). A
// clip names one as "house01/room.svg#hook": the library draws a document made of the file's
// root, its <defs> and <style>, the chain of the element's ancestors (their transforms kept,
// their display="none" or visibility="hidden" dropped) and the element itself, cropped to the
// element's box. So an element keeps its place, and one inside a hidden group still shows.
//
// Boxes are computed from the geometry (rectangles, circles, ellipses, lines, polygons, paths
// with their curves and arcs, images, uses, text approximately), under every transform, with
// half the stroke width around stroked shapes. Nothing here draws; but what is drawn from the
// document is cheaper to draw: its opacities are moved where they cost nothing (SvgOpacity.h),
// in its elements and in its text.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/content/SvgInfo.h"
#include "engine/display/Geometry.h"

namespace eng {

class SvgDocument {
public:
    // Nothing (with the reason in *error) when the text is not a usable SVG document.
    static std::shared_ptr<SvgDocument> parse(std::string text, std::string* error = nullptr);

    const SvgInfo& size() const { return size_; }
    // The document's text (with its opacities moved, written out when first asked for).
    const std::string& text() const;
    bool has(std::string_view id) const { return ids_.find(id) != ids_.end(); }

    // The element's box in stage units (the document's own units once its viewBox is applied);
    // nothing when the id is unknown or the element draws nothing.
    std::optional<Rect> box(std::string_view id) const;

    struct Fragment {
        std::string svg;  // a document of size box.width × box.height showing the element
        Rect box;         // where that document lies in the full picture, in stage units
    };
    // The element alone, cropped to its box grown by `margin` stage units on each side (the
    // box itself by default, so that the art's box is the element's).
    std::optional<Fragment> fragment(std::string_view id, double margin = 0) const;

private:
    SvgDocument() = default;
    Point toStage(Point user) const;
    Point toUser(Point stage) const;

    mutable std::string text_;
    mutable bool textStale_ = false;  // doc_ was changed: text_ is written from it when asked for
    pugi::xml_document doc_;
    SvgInfo size_;
    double vbX_ = 0, vbY_ = 0, scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0;
    std::map<std::string, pugi::xml_node, std::less<>> ids_;
};

}  // namespace eng
