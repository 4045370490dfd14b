/*
 * Defines the name sets of the clip file schema, as views onto string literals that last as long
 * as the program. They are filled during static initialisation, so another file's static
 * initialisers must not rely on them.
 */
#include "engine/content/ClipSchema.h"

namespace eng::clipfile {

const Names kPlacement = {"name", "kind", "symbol", "x", "y", "scale", "scaleX", "scaleY", "rotation",
                          "alpha", "visible", "width", "height", "show", "box", "at", "taps"};
const Names kClipBody = {"frames", "art", "origin", "hit", "layout"};  // and the attributes of the layouts
const Names kTextAttrs = {"font", "size", "color", "bold", "italic", "underline", "align", "wrap",
                          "multiline", "autosize", "leading", "text", "html"};
const Names kShapeAttrs = {"fill", "opacity"};
const Names kArtAttrs = {"art", "origin", "hit"};
const Names kTimelineElements = {"label", "stop", "play", "dispatch", "sound", "segment", "frame", "child", "move"};

}  // namespace eng::clipfile
