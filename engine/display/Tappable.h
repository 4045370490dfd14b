#pragma once
// What a tap can reach on the stage: the objects that listen for taps and that the pointer
// reaches somewhere inside their bounds, as hit testing decides it (visible, mouse-enabled,
// not covered by something above, not cut away by a mask).
#include <string_view>
#include <vector>

#include "engine/display/Geometry.h"

namespace eng {

class DisplayObject;
class Stage;

struct Tappable {
    DisplayObject* object = nullptr;
    Rect bounds;  // in stage units, clipped to the stage
};

// Whether a tap at some point of the stage reaches o (lands on o or on one of its children, so
// that it passes through o's listeners); out gets such a point, o's centre when that does.
bool pointerReaches(Stage& stage, const DisplayObject& o, Point& out);

// The same, where a tap that lands on a container holding o also counts (a container that
// takes its children's taps as its own): the point a test or a player taps to reach o.
bool tapReaches(Stage& stage, const DisplayObject& o, Point& out);

// An object by its path of instance names ("bg/hook"): looked up from the stage, else as the
// end of a path anywhere in the tree (the first in display order). Null when there is none.
DisplayObject* findByPath(Stage& stage, std::string_view path);

// Every object on the stage, in display order, that listens for taps (click, mouseDown or
// mouseUp; the stage's own listeners do not count) and that a tap reaches.
std::vector<Tappable> tappableObjects(Stage& stage);

}  // namespace eng
