#pragma once
// The rules every renderer draws the display tree by, whatever it draws with: which objects
// draw, which need a group for their opacity, which matrices are safe to draw with, and the
// raster scales that art is made at (the same powers of two on the desktop and in the browser,
// so that both draw the same art from rasters of the same size).
#include "engine/display/DisplayObject.h"
#include "engine/display/Geometry.h"
#include "engine/display/Graphics.h"

namespace eng::draw {

// An opacity in [0, 1]; a value that is not a number draws nothing.
double clampAlpha(double a);

// Whether a matrix can be drawn with: finite, not blown up beyond drawing, not flat. A renderer
// skips an object with any other (cairo would put the whole frame into an error state).
bool drawable(const Matrix& m);

// Pixels per unit along the matrix's x and y axes.
double scaleOfX(const Matrix& m);
double scaleOfY(const Matrix& m);

// The raster scale for art shown at scale s of the output: a power of two from a quarter to
// four, the smallest not more than a little below s, so that a zoomed picture stays sharp
// while a running animation of its scale rasterises at most a few times. Large art (a room's
// backdrop, a layer of a cutscene; stageArea is its area on the stage) may be drawn up to about
// 32% larger than its raster: a room pushing in as the player leaves it, or a cutscene's camera
// creeping in on its layers, then draws from the raster it rests with, instead of rasterising
// every picture again at twice the size (four times the pixels) in the middle of the move.
double artBucket(double s, double stageArea = 0);

Rect inflate(const Rect& r, double by);

// Whether an object draws anything at all: visible, not a mask, not fully transparent.
bool drawsSomething(const DisplayObject& o);
// The number of fills of a drawing that show.
int visibleFills(const Graphics& g);
// Whether drawing the object with an opacity below one needs a group: it draws more than one
// thing that could overlap. Leaves with one paint, and containers whose only drawn part is
// one child (which decides for itself), do not.
bool needsGroup(const DisplayObject& o);

}  // namespace eng::draw
