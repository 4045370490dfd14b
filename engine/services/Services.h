#pragma once
// The platform services a running game uses, installed by the program (or a test) before the
// game starts. Each has a quiet stand-in, so nothing crashes when a backend is missing: no
// sound, stores in memory, no network, no browser, no content files.
#include <memory>
#include <string>

#include "engine/services/Adverts.h"
#include "engine/services/Audio.h"
#include "engine/services/Files.h"
#include "engine/services/Http.h"
#include "engine/services/Store.h"

namespace eng {

// Opening a web page in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Answers whether the page was handed to a browser. Only http and https are opened.
    virtual bool open(const std::string& url) = 0;
};

// The running application as the platform sees it.
class Application {
public:
    virtual ~Application() = default;
    // "Desktop" for an installed desktop program, "PlugIn" for a browser, "Mobile" on phones.
    virtual std::string playerType() const { return "Desktop"; }
    // Whether the platform lets the game quit itself.
    virtual bool canQuit() const { return true; }
    // Ends the program after this frame. A window's close button does not come here: it
    // arrives as the Back key (a keyDown of Key::Back on the stage), which the game may answer
    // with a question before it calls quit().
    virtual void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // The title of the program's window, in the player's language; kept where there is none.
    virtual void setTitle(const std::string& title) { title_ = title; }
    const std::string& title() const { return title_; }
    // Whether the screen is operated by finger: true once a finger has touched it.
    virtual bool touchScreen() const { return touchSeen_; }
    // Called by the input backend when a touch arrives.
    void noteTouch() { touchSeen_ = true; }

private:
    bool quitRequested_ = false;
    bool touchSeen_ = false;
    std::string title_;
};

struct Services {
    std::shared_ptr<AudioService> audio;
    std::shared_ptr<StoreService> stores;
    std::shared_ptr<HttpService> http;
    std::shared_ptr<UrlOpener> urls;
    std::shared_ptr<Application> app;
    std::shared_ptr<AdvertExtension> adverts;
    std::shared_ptr<const Files> files;  // the content folder: clips, art, sounds
};

// The installed services; missing ones answer their stand-ins.
Services& services();
// Installs a set; empty members get stand-ins, except the files, which stay what was installed
// unless the set names other ones. Answers the previous set.
Services installServices(Services s);

// While one lives, the thread that made it has a set of its own, first a copy of the
// process's: services() and installServices() on that thread see and change only it. For a
// tool that runs headless games side by side, one a thread.
class ThreadServices {
public:
    ThreadServices();
    ~ThreadServices();
    ThreadServices(const ThreadServices&) = delete;
    ThreadServices& operator=(const ThreadServices&) = delete;

private:
    Services own_;
    Services* previous_;
};

}  // namespace eng
