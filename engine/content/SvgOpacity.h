#pragma once
// Opacity moved to where it costs nothing to draw. An element drawn with `opacity` is drawn
// into a picture of its own, then laid down at that opacity; a shape that paints only its fill
// (or only its stroke) looks exactly the same with the opacity multiplied into its
// fill-opacity (stroke-opacity), and is then drawn straight. So is a group of one such child,
// its opacity passed down.
//
// An element keeps its opacity where that is not the same picture: it paints both a fill and a
// stroke, it has markers, a filter, a mask or a clip path, it is text with parts of its own
// (tspans), or it lies where what it inherits is not its ancestors' (definitions, symbols,
// clip paths, masks, patterns, markers, or anything a <use> draws).
#include <pugixml.hpp>

namespace eng {

// Rewrites the document in place; answers how many opacities went.
int foldOpacities(pugi::xml_node root);

}  // namespace eng
