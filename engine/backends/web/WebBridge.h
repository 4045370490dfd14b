/*
 * Declares the C-linkage calls through which the web backend reaches the page's JavaScript for
 * drawing, text, loop timing, page state, sound and network. C linkage keeps the names unmangled,
 * so the script can supply them by name, and only numbers and pointers cross over. Control returns
 * through exported functions: a loop request leads to dh_web_tick, which runs a due frame and then
 * requests the next callback.
 */
#pragma once
// The browser's functions the web backend calls (dh_web.js), and the ones the browser calls
// back (exported from WebPage.cpp and the services).
#include <cstddef>
#include <cstdint>

extern "C" {
void dh_canvas_attach();
void dh_canvas_size(int* width, int* height);
void dh_canvas_begin(uint32_t rgb, int vx, int vy, int vw, int vh);
void dh_canvas_end(double budgetBytes);
void dh_canvas_save();
void dh_canvas_restore();
void dh_canvas_clip_rect(double x, double y, double w, double h);
void dh_canvas_clip_path();
void dh_canvas_push_group(double x, double y, double w, double h);
void dh_canvas_pop_group(double alpha);
void dh_canvas_transform(double a, double b, double c, double d, double e, double f);
void dh_path_begin();
void dh_path_rect(double x, double y, double w, double h);
void dh_path_round_rect(double x, double y, double w, double h, double r);
void dh_path_ellipse(double cx, double cy, double rx, double ry);
void dh_path_points(const double* xy, int n, int close);
void dh_path_fill(uint32_t rgb, double alpha);
void dh_path_stroke(uint32_t rgb, double alpha, double width);
void dh_art_define(int id, const char* svg, size_t len, double width, double height);
int dh_art_draw(int id, double rx, double ry, double a, double b, double c, double d, double e, double f,
                double alpha);
double dh_art_bytes();
// A tree's art is about to be shown: the rasters asked for from here on are made between frames.
void dh_art_prepare_begin();
void dh_art_prepare(int id, double rx, double ry);
double dh_text_width(const char* font, const char* text, size_t len);
void dh_font_metrics(const char* font, double* ascentDescent);
void dh_text_draw(const char* font, const char* text, size_t len, double x, double y, uint32_t rgb, double alpha,
                  int underline, double width, double scale);
// Mode 0 asks for the next animation frame, 1 for a timer after delayMs, 2 for no callback until
// something wakes the page. The delay is in browser time: at clock rate 4, a page wait of 100 ms
// is passed as 25.
void dh_loop_request(int mode, double delayMs);
double dh_now_ms();
void dh_page_first_picture();
// Read once when WebPage is built; later changes arrive through dh_web_visibility.
int dh_page_hidden();
void dh_page_title(const char* title);
// Zero means the browser did not open it, which WebUrlOpener reports as false.
int dh_page_open(const char* url);
// WebApplication::quit stops the loop with mode 2 before calling this.
void dh_page_leave();
int dh_page_owns_saves();
void dh_page_persist();
void dh_audio_load(int id, const char* url);
int dh_audio_play(int id, int loops, double volume);
void dh_audio_volume(int channel, double volume);
void dh_audio_stop(int channel);
void dh_audio_suspend(int on);
void dh_http_get(int id, const char* url, double totalMs, double maxBytes);
void dh_http_cancel(int id);
}
