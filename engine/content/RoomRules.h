#pragma once
// Rules for a room as the player meets it, at rest on frame 1, on the stage it was built on:
// what a fingertip can tap, what stays clear of the subtitle line's band, and what a
// decoration lies over. Each takes the room's named objects (its own and bg's) and reports a
// broken rule through `fail`, one line each.
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Stage.h"

namespace eng::roomrules {

struct Named {
    std::string path;  // "bg/hook"
    DisplayObject* object = nullptr;
};
using Fail = std::function<void(const std::string&)>;

// How far taps reach the object along the row and the column through a point (stage units):
// the run of points, one unit apart, from which a tap reaches it, unbroken through the point.
struct Span {
    double width = 0, height = 0;
};
Span tapSpan(Stage& stage, const DisplayObject* o, Point through);

// Whether a tap at the point reaches the object (it or something inside it takes the tap).
bool reaches(Stage& stage, const DisplayObject* o, Point p);

// Every object in `tappable` takes taps over at least `least` × `least` stage units round its
// centre: a small drawing needs a larger tap area.
void fingertips(Stage& stage, const std::vector<Named>& tappable, double least, const Fail& fail);

// Every drawn button (a button with a picture, not a bare hotspot) in `tappable` takes its taps
// above `bandTop`, where the subtitle line's band begins.
void clearOfBand(Stage& stage, const std::vector<Named>& tappable, double bandTop, const Fail& fail);

// Every decoration (an object that lets taps through) lies over something the player can tap:
// a tap at its centre reaches one of `tappable`, or the decoration covers the whole stage (a
// veil of darkness). A glow or a glint over nothing is a false cue.
void decorationsOverTaps(Stage& stage, const std::vector<Named>& decorations, const std::vector<Named>& tappable,
                         const Fail& fail);

}  // namespace eng::roomrules
