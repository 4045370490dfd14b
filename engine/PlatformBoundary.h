#pragma once
// The platform boundary, checked by the compiler: the build puts this header in front of every
// source of the game and of the engine's core (everything but engine/backends). Past it, the
// platform's libraries (SDL, cairo, Pango, librsvg, curl) cannot be included, and the process's
// own files, environment, clock and exit cannot be called: these go through the services the
// backends install (Files, Store, the runtime's clock, the application interface).
//
// The C library's declarations come first, so that the names below mark the calls and not the
// headers that declare them.
#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>
#include <ctime>

// A use of one of these is a compile error naming the service to use instead (GCC; clang takes
// the attribute on a redeclaration without acting on it, and checks the includes alone).
#define DH_FORBIDDEN(why) __attribute__((unavailable(why)))
// glibc declares these as not throwing; other C libraries (the browser build's musl) do not.
#ifdef __GLIBC__
#define DH_NOTHROW noexcept
#else
#define DH_NOTHROW
#endif
extern "C" {
FILE* fopen(const char* __restrict, const char* __restrict) DH_FORBIDDEN("files are read through eng::services().files");
char* getenv(const char*) DH_NOTHROW DH_FORBIDDEN("the environment is the backends' to read");
time_t time(time_t*) DH_NOTHROW DH_FORBIDDEN("the time comes from the runtime's clock");
void exit(int) DH_NOTHROW DH_FORBIDDEN("only the program's main ends the process");
}
#undef DH_NOTHROW
#undef DH_FORBIDDEN

// Including a platform library's header names one of these, which stops the compile there.
#pragma GCC poison SDL_Init SDL_CreateWindow SDL_PollEvent
#pragma GCC poison cairo_create cairo_image_surface_create
#pragma GCC poison pango_layout_new pango_cairo_create_layout
#pragma GCC poison rsvg_handle_new_from_data rsvg_handle_render_document
#pragma GCC poison curl_easy_init curl_multi_init
#endif
