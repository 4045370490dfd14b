/*
 * Runs the viewer in an SDL window and maps keys to its actions, or only reports failure when
 * built without SDL. An event watch collects key codes in a vector, and the callback given to
 * window.run() turns them into viewer actions, refreshes the overlay and decides whether to go on.
 * The viewer is declared after the stage, so it is destroyed first and can still remove its
 * children.
 */
#include "tools/preview/Window.h"

#include <cmath>
#include <cstdio>
#include <vector>

#ifdef DH_HAVE_SDL
#include <SDL.h>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/time/Runtime.h"
#include "tools/preview/Viewer.h"
#endif

namespace preview {

#ifdef DH_HAVE_SDL
namespace {

// Keys reach the tool through an event watch: the window handles Escape (quit) itself and
// passes the rest on unchanged.
int watchKeys(void* data, SDL_Event* ev) {
    if (ev->type == SDL_KEYDOWN) static_cast<std::vector<SDL_Keycode>*>(data)->push_back(ev->key.keysym.sym);
    // SDL ignores the result of an event watch, so 0 does not drop the event.
    return 0;
}

}  // namespace

int runWindow(std::unique_ptr<eng::ClipLibrary> lib, const WindowOptions& o) {
    eng::SdlWindow window;
    // The scale changes the window only: 0.5 gives 600 x 400 pixels, while the stage keeps its own
    // 600 x 400 units.
    int w = int(1200 * o.scale), h = int(800 * o.scale);
    if (!window.open("preview: " + o.clip, w, h)) {
        std::fprintf(stderr, "preview: no display to open a window on; draw a PNG instead: preview %s\n",
                     o.clip.c_str());
        return 1;
    }
    eng::installPangoMeasurer();
    eng::Runtime runtime;
    eng::RuntimeScope scope(runtime);
    auto stage = std::make_shared<eng::Stage>(600, 400);
    Viewer viewer(*stage, std::move(lib), o.folder, o.clip, o.lang);
    // Captures the window by reference, which holds because the window is declared before the
    // viewer and outlives it.
    viewer.onReload = [&] { window.cairo().artCache().clear(); };
    std::string why;
    if (!viewer.start(o.pose, why)) {
        std::fprintf(stderr, "preview: %s\n", why.c_str());
        return 1;
    }
    std::vector<SDL_Keycode> keys;
    SDL_AddEventWatch(watchKeys, &keys);
    // --frames: that many frames, or that many frame times of a pose at rest, which runs none.
    const double interval = stage->frameIntervalMs();
    // Ten frames at 40 ms each, for example, put the end 400 ms from now. Without a limit the 0 is
    // never compared, as the test below stops at o.frames < 0.
    const Uint32 end = o.frames < 0 ? 0 : SDL_GetTicks() + Uint32(std::ceil(o.frames * interval));
    window.run(*stage, [&] {
        for (SDL_Keycode k : keys) {
            switch (k) {
                case SDLK_SPACE: viewer.act(Viewer::Action::PlayPause); break;
                case SDLK_RIGHT: viewer.act(Viewer::Action::Next); break;
                case SDLK_LEFT: viewer.act(Viewer::Action::Previous); break;
                case SDLK_HOME: viewer.act(Viewer::Action::First); break;
                case SDLK_l: viewer.act(Viewer::Action::NextLabel); break;
                case SDLK_h: viewer.act(Viewer::Action::ToggleOutlines); break;
                case SDLK_r: viewer.act(Viewer::Action::Reload); break;
                default: break;
            }
        }
        // Emptied once handled, or the same presses would act again on the next call.
        keys.clear();
        viewer.refresh();
        // A limited run stops at the frame count or at the end time, whichever comes first.
        // SDL_TICKS_PASSED compares correctly even when the 32-bit tick counter wraps.
        return o.frames < 0 || (stage->framesRun() < uint64_t(o.frames) && !SDL_TICKS_PASSED(SDL_GetTicks(), end));
    }, o.frames < 0 ? 0 : interval);
    // Removal needs the same function and data pointer as the registration, and must come before
    // keys goes out of scope.
    SDL_DelEventWatch(watchKeys, &keys);
    if (!o.screenshot.empty() && !window.saveScreenshot(*stage, o.screenshot)) return 1;
    stage->setRenderer(nullptr);
    return 0;
}
#else
int runWindow(std::unique_ptr<eng::ClipLibrary>, const WindowOptions&) {
    std::fprintf(stderr, "preview: built without the SDL window; draw a PNG instead\n");
    return 1;
}
#endif

}  // namespace preview
