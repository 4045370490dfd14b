#include "engine/services/Services.h"

#include "engine/services/Trace.h"

namespace eng {

namespace {

class QuietAudio : public AudioService {
public:
    std::shared_ptr<SoundAsset> load(std::string_view) override { return std::make_shared<SilentSoundAsset>(); }
    void setGlobalVolume(double v) override { volume_ = clampVolume(v); }
    double globalVolume() const override { return volume_; }
    void update() override {}
    bool needsUpdate() const override { return false; }

private:
    double volume_ = 1;
};

// No network: every request fails at the next poll.
class NoHttp : public HttpService {
public:
    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion, HttpFailure onError) override {
        auto req = std::make_shared<BasicHttpRequest>(url, nullptr, std::move(onError));
        pending_.push_back(req);
        return req;
    }
    void poll() override {
        auto now = std::move(pending_);
        pending_.clear();
        for (auto& req : now) {
            if (req->done()) continue;
            trace("http", "no network: ", req->url());
            req->fail("no network");
        }
    }
    bool needsPolling() const override { return !pending_.empty(); }

private:
    std::vector<std::shared_ptr<BasicHttpRequest>> pending_;
};

class NoBrowser : public UrlOpener {
public:
    bool open(const std::string& url) override {
        trace("url", "no browser to open ", url);
        return false;
    }
};

void fill(Services& s) {
    if (!s.audio) s.audio = std::make_shared<QuietAudio>();
    if (!s.stores) s.stores = std::make_shared<MemoryStoreService>();
    if (!s.http) s.http = std::make_shared<NoHttp>();
    if (!s.urls) s.urls = std::make_shared<NoBrowser>();
    if (!s.app) s.app = std::make_shared<Application>();
    if (!s.adverts) s.adverts = std::make_shared<UnsupportedAdverts>();
    if (!s.files) s.files = std::make_shared<NoFiles>();
}

Services& processSlot() {
    static Services s = [] {
        Services x;
        fill(x);
        return x;
    }();
    return s;
}

thread_local Services* threadSlot = nullptr;

Services& slot() { return threadSlot ? *threadSlot : processSlot(); }

}  // namespace

Services& services() { return slot(); }

Services installServices(Services s) {
    // The content folder is the program's, not one suite's or one screen's: a set that names
    // none keeps the one installed, so that installing a new store or a new HTTP client never
    // leaves the game without its clips and art.
    if (!s.files) s.files = slot().files;
    fill(s);
    Services prev = std::move(slot());
    slot() = std::move(s);
    return prev;
}

ThreadServices::ThreadServices() : own_(slot()), previous_(threadSlot) { threadSlot = &own_; }

ThreadServices::~ThreadServices() { threadSlot = previous_; }

}  // namespace eng
