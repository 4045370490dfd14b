#pragma once
// The page's side of the machine's play (dh_play.js).
#include <cstdint>

extern "C" {
// The language the page asks the player to choose ("en" or "cn") and how many times as fast
// as the browser's the game's clock runs.
const char* dh_play_language();
double dh_play_rate();
// Hands a gesture to the page: n actions, each its kind (0 a finger down, 1 the finger moving,
// 2 the finger up, 3 a mouse moving without a press) and a point in canvas pixels; answers its
// number.
int dh_play_gesture(const double* actions, int n);
// The number of the last gesture the browser has made.
int dh_play_delivered();
// The stage's part of the canvas (vx, vy, vw, vh in canvas pixels) scaled to width x height
// pixels into out, each 0xRRGGBB; 0 when the canvas cannot be read.
int dh_play_look(uint32_t* out, int width, int height, int vx, int vy, int vw, int vh);
// A line of the player's log, and the end of the play.
void dh_play_line(const char* text);
void dh_play_finished(int ok, const char* error, double steps, double frames);
}
