#pragma once
// The game's services in a browser: Web Audio, fetch, saves kept in the browser's storage, the
// page as the application.
//
// Sound: the sounds are the content's OGG files, served beside the content pack under the site
// folder `soundRoot` ("content"), fetched and decoded by the browser; a sound is silent
// until the player first touches the page or presses a key (browsers start audio only then).
// Channels end by themselves; the browser tells the frame loop, which then updates.
//
// HTTP: fetch, http and https only, with the total time-out and the size cap of HttpSettings;
// answers arrive between frames and are delivered by poll(), never inside get().
//
// Saves: the stores are the desktop's store files (written whole to a temporary file, then put
// in place; a damaged file set aside) in a folder the browser keeps in IndexedDB; after every
// flush the folder is written through to IndexedDB. One tab of a browser profile keeps the
// saves: another tab opened meanwhile says so at start-up and plays without saving.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Services.h"

namespace eng {

class WebAudioService : public AudioService {
public:
    explicit WebAudioService(std::string soundRoot);
    std::shared_ptr<SoundAsset> load(std::string_view name) override;
    void setGlobalVolume(double volume) override;
    double globalVolume() const override { return global_; }
    void update() override { ended_ = false; }
    bool needsUpdate() const override { return ended_; }
    // Called by the browser when a channel has played to its end.
    void channelEnded(int channel);
    // The page went to the background or came back: sound stops and starts again with it.
    void suspend(bool on);

    struct Channel;

private:
    std::string root_;
    double global_ = 1;
    bool ended_ = false;
    std::map<std::string, std::shared_ptr<SoundAsset>, std::less<>> assets_;
    std::map<int, std::weak_ptr<Channel>> channels_;
    int nextSound_ = 1;
    friend class WebSoundAsset;
};

class WebHttpService : public HttpService {
public:
    explicit WebHttpService(HttpSettings settings = {}) : settings_(settings) {}
    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete, HttpFailure onError) override;
    void poll() override;
    bool needsPolling() const override { return !inFlight_.empty() || !ready_.empty(); }
    // The browser's answers.
    void answered(int id, int status, std::string body);
    void failed(int id, const std::string& why);

private:
    struct Outcome {
        std::shared_ptr<BasicHttpRequest> request;
        bool ok = false;
        HttpResponse response;
        std::string error;
    };
    HttpSettings settings_;
    int nextId_ = 1;
    std::map<int, std::shared_ptr<BasicHttpRequest>> inFlight_;
    std::vector<Outcome> ready_;
};

// Stores kept in `folder` (mounted on the browser's IndexedDB by the page), written through to
// it after every flush; read-only when another tab owns the saves.
std::shared_ptr<StoreService> webStores(const std::string& folder, bool owner);

}  // namespace eng
