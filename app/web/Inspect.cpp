// What the page's tests read of the game, as the headless script steps read it: the point of
// an object a tap reaches, the scene shown, the subtitle line, whether the page rests.
#include <emscripten.h>

#include <string>

#include "engine/backends/web/WebPage.h"
#include "engine/display/Tappable.h"
#include "engine/time/Runtime.h"
#include "engine/time/Tween.h"
#include "game/Main.h"
#include "game/Scene.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"

namespace {

eng::Stage* stageOfPage() { return eng::webPageStage(); }

}  // namespace

extern "C" {

// The stage point where a tap reaches the object at that path (out: x, y); 0 when there is no
// such object or nothing of it can be reached.
EMSCRIPTEN_KEEPALIVE int dh_inspect_point(const char* path, double* out) {
    eng::Stage* stage = stageOfPage();
    if (!stage) return 0;
    eng::DisplayObject* o = eng::findByPath(*stage, path);
    eng::Point p;
    if (!o || !eng::tapReaches(*stage, *o, p)) return 0;
    out[0] = p.x, out[1] = p.y;
    return 1;
}

// The screen shown: the scene switched to, else the one placed at start-up; "" before any.
EMSCRIPTEN_KEEPALIVE const char* dh_inspect_scene() {
    static std::string id;
    id.clear();
    if (auto current = game::SceneManager::getInstance().currentSceneId()) {
        id = *current;
    } else if (eng::Stage* stage = stageOfPage()) {
        for (auto& child : stage->children())
            if (auto root = dynamic_cast<game::Main*>(child.get()); root && root->sceneStage())
                for (auto& s : root->sceneStage()->children())
                    if (auto scene = dynamic_cast<game::Scene*>(s.get()); scene && !scene->id().empty()) id = scene->id();
    }
    return id.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dh_inspect_subtitle() {
    static std::string text;
    text = game::TextContentManager::getInstance().shownText();
    return text.c_str();
}

// 1 while the stage needs no frame until a notice comes and the canvas shows all its art.
EMSCRIPTEN_KEEPALIVE int dh_inspect_resting() {
    eng::Stage* stage = stageOfPage();
    return stage && stage->frameNeed().kind == eng::Stage::FrameNeed::Kind::Rest && eng::webPageComplete() ? 1 : 0;
}

// The stage's place in the canvas, in canvas pixels (out: x, y, width, height).
EMSCRIPTEN_KEEPALIVE void dh_inspect_view(int* out) {
    eng::StageView v = eng::webPageView();
    out[0] = v.x, out[1] = v.y, out[2] = v.w, out[3] = v.h;
}

// What keeps the stage from resting, as bits: 1 notices wait, 2 something is left to draw,
// 4 a clip plays, 8 a tween runs, 16 an enter-frame listener, 32 a frame source has work,
// 64 a timer runs.
EMSCRIPTEN_KEEPALIVE int dh_inspect_moving() {
    eng::Stage* stage = stageOfPage();
    if (!stage) return 0;
    eng::Runtime& rt = eng::Runtime::current();
    return (stage->hasPendingNotices() ? 1 : 0) | (stage->dirty() ? 2 : 0) | (stage->anyClipPlaying() ? 4 : 0) |
           (!rt.tweens().empty() ? 8 : 0) | (eng::anyEnterFrameListener(*stage) ? 16 : 0) |
           (stage->sourcesNeedTicking() ? 32 : 0) | (rt.nextTimerDueMs() >= 0 ? 64 : 0);
}

EMSCRIPTEN_KEEPALIVE double dh_inspect_frames() {
    eng::Stage* stage = stageOfPage();
    return stage ? double(stage->framesRun()) : 0;
}

}
