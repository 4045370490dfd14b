/*
 * Connects the engine's sound, HTTP and store services to the browser. Sounds, channels and
 * requests are known to the browser by integer ids, and its answers come back through the C
 * functions at the end, which find the service by a global pointer, pass the id on and wake the
 * page. HTTP answers wait in ready_ until poll() delivers them, so callbacks do not run inside
 * get(). Stores wrap the file stores and have the page persist the folder after a successful flush
 * or a clear, if this tab owns the saves.
 */
#include "engine/backends/web/WebServices.h"

#include <emscripten.h>

#include <cmath>

#include "engine/backends/desktop/FileStoreService.h"
#include "engine/backends/web/WebBridge.h"
#include "engine/backends/web/WebPage.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {
// The browser's C callbacks carry no object, so they reach the services through these. The audio
// service sets its pointer when built, the HTTP service at each get().
WebAudioService* theAudio = nullptr;
WebHttpService* theHttp = nullptr;
}  // namespace

// Keeps the channel's own volume apart from the global one and multiplies them only when sending:
// 0.5 under a global 0.4 sends 0.2, while volume() still answers 0.5.
struct WebAudioService::Channel : SoundChannel {
    WebAudioService* audio = nullptr;
    int id = 0;
    double volume_ = 1;
    bool playing_ = true;
    void setVolume(double v) override {
        volume_ = clampVolume(v);
        if (playing_) dh_audio_volume(id, volume_ * audio->global_);
    }
    double volume() const override { return volume_; }
    void stop() override {
        // Stopping twice, or after the sound has ended, sends nothing to the browser.
        if (!playing_) return;
        playing_ = false;
        dh_audio_stop(id);
    }
    bool playing() const override { return playing_; }
};

class WebSoundAsset : public SoundAsset {
public:
    // The asset and its channels refer back to the service, which must therefore outlive them.
    WebSoundAsset(WebAudioService& audio, int id, int durationMs) : audio_(audio), id_(id), durationMs_(durationMs) {}
    std::shared_ptr<SoundChannel> play(int loops, double volume) override {
        auto ch = std::make_shared<WebAudioService::Channel>();
        ch->audio = &audio_;
        ch->volume_ = clampVolume(volume);
        // Any negative loop count is sent as -1.
        ch->id = dh_audio_play(id_, loops < 0 ? -1 : loops, ch->volume_ * audio_.global_);
        // A channel with id 0 is not entered in channels_, so no end is reported for it and it
        // counts as playing until stop() is called.
        if (ch->id == 0) ch->playing_ = true;  // no audio in this browser: a silent channel
        else audio_.channels_[ch->id] = ch;
        return ch;
    }
    int durationMs() const override { return durationMs_; }

private:
    WebAudioService& audio_;
    int id_;
    int durationMs_;
};

WebAudioService::WebAudioService(std::string contentRoot) : root_(std::move(contentRoot)) { theAudio = this; }

std::shared_ptr<SoundAsset> WebAudioService::load(std::string_view name) {
    // Silent assets are cached like real ones, so a bad name is traced once and a good one is
    // fetched once.
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    std::shared_ptr<SoundAsset> asset;
    if (!isValidSoundName(name)) {
        trace("audio", "no sound is named \"", std::string(name), "\"");
        asset = std::make_shared<SilentSoundAsset>();
    } else {
        // The sounds are files of the site beside the content pack, fetched when first asked
        // for: the first picture does not wait for the music. Their length is not known here
        // (the game does not ask for it).
        int id = nextSound_++;
        std::string url = root_ + "/sound/" + std::string(name) + ".ogg";
        dh_audio_load(id, url.c_str());
        asset = std::make_shared<WebSoundAsset>(*this, id, 0);
    }
    assets_.emplace(std::string(name), asset);
    return asset;
}

void WebAudioService::setGlobalVolume(double volume) {
    global_ = clampVolume(volume);
    for (auto it = channels_.begin(); it != channels_.end();) {
        auto ch = it->second.lock();
        // Channels that nobody holds any longer, or that were stopped, are cleared out here, as
        // stop() leaves its entry in the map.
        if (!ch || !ch->playing_) {
            it = channels_.erase(it);
            continue;
        }
        dh_audio_volume(ch->id, ch->volume_ * global_);
        ++it;
    }
}

void WebAudioService::channelEnded(int channel) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    if (auto ch = it->second.lock()) ch->playing_ = false;
    channels_.erase(it);
    // Makes needsUpdate() true until the next update() clears it.
    ended_ = true;
}

void WebAudioService::suspend(bool on) { dh_audio_suspend(on ? 1 : 0); }

std::shared_ptr<HttpRequest> WebHttpService::get(const std::string& url, HttpCompletion onComplete,
                                                 HttpFailure onError) {
    auto req = std::make_shared<BasicHttpRequest>(url, std::move(onComplete), std::move(onError));
    theHttp = this;
    if (!isHttpUrl(url)) {
        trace("http", url, ": ", kRefusedScheme);
        // A refused address fails through the queue like any other, so onError runs from poll()
        // and the caller already holds the request.
        ready_.push_back({req, false, {}, kRefusedScheme});
        return req;
    }
    int id = nextId_++;
    // Entered before the transfer starts, so that an answer finds its request by id.
    inFlight_[id] = req;
    dh_http_get(id, url.c_str(), double(settings_.totalTimeout.count()), double(settings_.maxBodyBytes));
    return req;
}

void WebHttpService::answered(int id, int status, std::string body) {
    auto it = inFlight_.find(id);
    // The id is gone when poll() has dropped a cancelled request, and a late answer to it is
    // ignored.
    if (it == inFlight_.end()) return;
    // The flag means that an answer came, whatever its status: a 404 goes to complete(), not to
    // fail().
    Outcome o{it->second, true, {status, std::move(body)}, {}};
    inFlight_.erase(it);
    ready_.push_back(std::move(o));
}

void WebHttpService::failed(int id, const std::string& why) {
    auto it = inFlight_.find(id);
    if (it == inFlight_.end()) return;
    trace("http", it->second->url(), ": ", why);
    // Queued before the erase, which would end the iterator's hold on the request.
    ready_.push_back({it->second, false, {}, why});
    inFlight_.erase(it);
}

void WebHttpService::poll() {
    // Cancelled requests stop their transfer.
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (it->second->cancelled()) {
            dh_http_cancel(it->first);
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Outcome> now;
    // Callbacks may call get(), which can add to ready_. Swapping the list out first keeps this
    // loop's iterators valid, and what is added meanwhile waits for the next poll().
    now.swap(ready_);
    for (auto& o : now) {
        if (o.ok) o.request->complete(o.response);
        else o.request->fail(o.error);
    }
}

namespace {

// A store of the folder, written through to the browser's storage after each flush; in a tab
// that does not own the saves, flushes answer false and reach nothing.
class WebStore : public KeyValueStore {
public:
    // Reads and changes go straight to the inner store even without ownership, so the game sees
    // its own values while it runs. Only saving depends on owner.
    WebStore(std::shared_ptr<KeyValueStore> inner, bool owner) : inner_(std::move(inner)), owner_(owner) {}
    std::optional<std::string> get(std::string_view key) const override { return inner_->get(key); }
    void set(std::string_view key, std::string value) override { inner_->set(key, std::move(value)); }
    void remove(std::string_view key) override { inner_->remove(key); }
    bool has(std::string_view key) const override { return inner_->has(key); }
    std::vector<std::string> keys() const override { return inner_->keys(); }
    bool flush() override {
        if (!owner_) {
            trace("store", name(), " is not saved: another tab plays this game");
            return false;
        }
        bool ok = inner_->flush();
        // The files must be written before the folder is copied to the browser's storage. The
        // answer given is the inner store's alone.
        if (ok) dh_page_persist();
        return ok;
    }
    void clear() override {
        inner_->clear();
        // A clear is persisted at once, without waiting for a flush.
        if (owner_) dh_page_persist();
    }
    const std::string& name() const override { return inner_->name(); }

private:
    std::shared_ptr<KeyValueStore> inner_;
    bool owner_;
};

class WebStores : public StoreService {
public:
    WebStores(const std::string& folder, bool owner)
        : files_(std::make_shared<FileStoreService>(folder)), owner_(owner) {
        std::string why;
        // Only a tab that was told it owns the saves tries the lock. If that fails it goes on as a
        // non-owner, and each store opened later refuses to flush.
        if (owner_ && !files_->lock(&why)) {
            trace("store", "saved games cannot be kept (", why, "); this game will not be saved");
            owner_ = false;
        }
    }
    std::shared_ptr<KeyValueStore> open(std::string_view name) override {
        auto it = open_.find(name);
        if (it != open_.end())
            if (auto alive = it->second.lock()) return alive;
        auto store = std::make_shared<WebStore>(files_->open(name), owner_);
        open_[std::string(name)] = store;
        return store;
    }

private:
    std::shared_ptr<FileStoreService> files_;
    bool owner_;
    std::map<std::string, std::weak_ptr<KeyValueStore>, std::less<>> open_;
};

}  // namespace

std::shared_ptr<StoreService> webStores(const std::string& folder, bool owner) {
    return std::make_shared<WebStores>(folder, owner);
}

}  // namespace eng

// The browser's answers.
extern "C" {
EMSCRIPTEN_KEEPALIVE void dh_web_sound_ended(int channel) {
    if (eng::theAudio) eng::theAudio->channelEnded(channel);
    eng::wakeWebPage();
}
EMSCRIPTEN_KEEPALIVE void dh_web_http_done(int id, int status, const char* body, int len) {
    // Built with its length, so a body with zero bytes in it arrives whole.
    if (eng::theHttp) eng::theHttp->answered(id, status, std::string(body, size_t(len)));
    eng::wakeWebPage();
}
EMSCRIPTEN_KEEPALIVE void dh_web_http_failed(int id, const char* why) {
    if (eng::theHttp) eng::theHttp->failed(id, why);
    // The failure only waits in ready_ at this point, and the woken page has to poll for onError
    // to run.
    eng::wakeWebPage();
}
}
