#include "app/web/GamePage.h"

#include <memory>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/backends/web/WebBridge.h"
#include "engine/backends/web/WebPage.h"
#include "engine/backends/web/WebRenderer.h"
#include "engine/backends/web/WebServices.h"
#include "engine/backends/web/WebText.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "game/content/RoomLayout.h"
#include "game/Main.h"

void startGamePage(double clockRate) {
    game::installRoomLayout();  // before any room clip is built
    eng::Services s;
    auto files = std::make_shared<eng::FolderFiles>("/content");
    s.files = files;
    auto audio = std::make_shared<eng::WebAudioService>("content");
    s.audio = audio;
    bool owner = dh_page_owns_saves() != 0;
    if (!owner) eng::trace("store", "another tab plays this game: this one will not be saved");
    s.stores = eng::webStores("/saves", owner);
    s.http = std::make_shared<eng::WebHttpService>();
    s.urls = std::make_shared<eng::WebUrlOpener>();
    s.app = std::make_shared<eng::WebApplication>();
    eng::installServices(s);
    eng::setTextMeasurer(std::make_shared<eng::WebTextMeasurer>());

    // Everything lives as long as the page: the caller returns to the browser, which calls the loop.
    static auto clock = std::make_shared<eng::PageClock>(clockRate);
    static eng::Runtime runtime(clock);
    static eng::RuntimeScope scope(runtime);
    static auto stage = std::make_shared<eng::Stage>(600, 400);
    static eng::WebRenderer renderer;
    static eng::WebPage page(*stage, renderer, audio.get(), *clock);
    // Network answers and ended sounds at the start of a frame; while neither has work, the
    // stage may rest.
    stage->addFrameSource(
        [] {
            eng::services().http->poll();
            eng::services().audio->update();
        },
        [] { return eng::services().http->needsPolling() || eng::services().audio->needsUpdate(); });
    stage->addChild(std::make_shared<game::Main>());
    page.start();
}
