#pragma once
// Boots pieces of the game headless: a stage on the virtual clock, silent audio that records
// what it is asked, stores in memory, scripted HTTP, and the shared clip library.
#include <memory>

#include "engine/backends/headless/FakeHttpService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "game/Main.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"
#include "game/managers/VoiceManager.h"
#include "game/utils/Singleton.h"
#include "game/utils/SoundManager.h"

namespace harness {

// Installs the headless services and resets every singleton, before and after a test.
struct GameServices {
    std::shared_ptr<eng::SilentAudioService> audio = std::make_shared<eng::SilentAudioService>();
    std::shared_ptr<eng::MemoryStoreService> stores = std::make_shared<eng::MemoryStoreService>();
    std::shared_ptr<eng::FakeHttpService> http = std::make_shared<eng::FakeHttpService>();
    eng::Services previous;

    GameServices() {
        eng::Services s;
        s.audio = audio;
        s.stores = stores;
        s.http = http;
        s.files = eng::services().files;  // the content stays what the test program installed
        previous = eng::installServices(s);
        resetAll();
    }
    ~GameServices() {
        resetAll();
        eng::installServices(previous);
    }
    static void resetAll() { game::resetAllSingletons(); }
};

// The whole game from its root, as the program starts it.
struct BootedGame {
    GameServices services;  // first in, last out
    eng::HeadlessDriver driver;
    std::shared_ptr<game::Main> main;

    BootedGame() {
        eng::ClipLibrary::shared();  // loaded once per process
        main = std::make_shared<game::Main>();
        driver.stage().addChild(main);
    }
    ~BootedGame() {
        driver.stage().removeChildren();
        main.reset();
    }
    game::TextContentManager& text() { return game::TextContentManager::getInstance(); }
};

}  // namespace harness
