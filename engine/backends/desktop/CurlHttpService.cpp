#include "engine/backends/desktop/CurlHttpService.h"

#include "engine/services/Trace.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <poll.h>

// Type checks of curl's option macros are off: the calls go through the pointers below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "engine/backends/desktop/LazyLibrary.h"

namespace eng {

namespace {

// libcurl is opened at the first request: a game that never goes on the network maps none of
// it, nor its many dependencies (TLS, compression, name lookup, directory protocols).
struct CurlApi {
#define DH_CURL_FUNCTIONS(X)                                                                             \
    X(curl_global_init) X(curl_version_info) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) \
    X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_add_handle)               \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_cleanup)      \
    X(curl_multi_strerror) X(curl_multi_wait)
#define DH_FIELD(f) decltype(&::f) f = nullptr;
    DH_CURL_FUNCTIONS(DH_FIELD)
#undef DH_FIELD
    bool ok = false;
};

const CurlApi& curl() {
    static LazyLibrary lib{"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};
    static CurlApi api = [] {
        CurlApi a;
        if (!lib.open("http")) return a;
        bool all = true;
#define DH_LOAD(f)                                                      \
    a.f = reinterpret_cast<decltype(&::f)>(lib.symbol(#f));             \
    if (!a.f) all = false;
        DH_CURL_FUNCTIONS(DH_LOAD)
#undef DH_LOAD
        if (!all) trace("http", "the libcurl found lacks functions the HTTP client needs");
        a.ok = all;
        return a;
    }();
    return api;
}

}  // namespace

// From here on, every curl call goes through the library opened at the first request.
#define curl_global_init curl().curl_global_init
#define curl_version_info curl().curl_version_info
#define curl_easy_init curl().curl_easy_init
#undef curl_easy_setopt  // curl.h defines these two as type-checking macros
#undef curl_easy_getinfo
#define curl_easy_setopt curl().curl_easy_setopt
#define curl_easy_getinfo curl().curl_easy_getinfo
#define curl_easy_cleanup curl().curl_easy_cleanup
#define curl_easy_strerror curl().curl_easy_strerror
#define curl_multi_init curl().curl_multi_init
#define curl_multi_add_handle curl().curl_multi_add_handle
#define curl_multi_remove_handle curl().curl_multi_remove_handle
#define curl_multi_perform curl().curl_multi_perform
#define curl_multi_info_read curl().curl_multi_info_read
#define curl_multi_cleanup curl().curl_multi_cleanup
#define curl_multi_strerror curl().curl_multi_strerror
#define curl_multi_wait curl().curl_multi_wait

// Options and infos given by number, so that a library older than the headers we build with
// answers "unknown option" instead of the build failing on newer headers or missing them.
constexpr CURLoption kQuickExit = CURLoption(CURLOPTTYPE_LONG + 322);   // 7.87.0
constexpr CURLoption kCaInfoBlob = CURLoption(40000 + 309);              // 7.77.0, CURLOPTTYPE_BLOB
constexpr CURLINFO kCaInfo = CURLINFO(CURLINFO_STRING + 61);             // 7.84.0

// The certificate bundle, read once off the frame thread. pem and ok are written before ready
// turns true and never after.
struct CurlHttpService::Bundle {
    std::atomic<bool> ready{false};
    bool ok = false;
    std::string pem;
    curl_blob blob{};
};

// The client, made off the frame thread at the first request: loading libcurl maps it and its
// TLS, compression and lookup libraries, and initialising it reads the TLS configuration,
// together some 20 ms that would otherwise be a frame lost at the loader. multi and the flags
// are written before ready turns true; a service that goes before that leaves the handle to
// the thread (abandoned, under the lock).
struct CurlHttpService::Client {
    std::atomic<bool> ready{false};
    void* multi = nullptr;
    std::mutex lock;
    bool abandoned = false;
};

struct CurlHttpService::Transfer {
    std::shared_ptr<BasicHttpRequest> request;
    std::string url;
    std::shared_ptr<Bundle> bundle;  // kept while libcurl may read it
    CURL* easy = nullptr;
    std::string body;
    std::size_t maxBody = 0;
    bool overflow = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

// Loads and initialises libcurl and makes the multi handle; answers the handle, null when the
// library cannot be used. Runs on the client thread (see startClient).
CURLM* openClient() {
    if (!curl().ok) return nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) trace("http", "libcurl failed to initialise");
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (info && !(info->features & CURL_VERSION_ASYNCHDNS))
            trace("http", "libcurl ", info->version, " resolves names synchronously; a slow DNS server may stall frames");
    });
    CURLM* m = curl_multi_init();
    if (!m) trace("http", "libcurl could not create a multi handle; every request will fail");
    return m;
}

}  // namespace

std::size_t CurlHttpService::onBodyData(char* data, std::size_t size, std::size_t count, void* transfer) {
    auto* t = static_cast<Transfer*>(transfer);
    std::size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
        t->overflow = true;
        return CURL_WRITEFUNC_ERROR;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// Nothing of libcurl is touched until the first request (see get).
CurlHttpService::CurlHttpService(HttpSettings settings, Options options) : settings_(settings), options_(options) {}

CurlHttpService::~CurlHttpService() {
    for (auto& r : refused_) r.first->cancel();
    for (auto& t : waiting_) {  // never given to the multi handle
        t->request->cancel();
        if (t->easy) curl_easy_cleanup(t->easy);
    }
    waiting_.clear();
    if (client_ && !multi_) {
        // The client may still be in the making: its thread cleans up what it makes.
        std::lock_guard<std::mutex> hold(client_->lock);
        if (client_->ready.load(std::memory_order_acquire)) multi_ = client_->multi;
        else client_->abandoned = true;
    }
    for (auto& t : transfers_) t->request->cancel();  // releases what the callbacks hold
    if (!multi_) return;
    if (quickExit_) {
        // A lookup still running is left to end by itself: nothing here waits for it.
        for (auto& t : transfers_) removeTransfer(*t);
        for (auto& t : abandoned_) removeTransfer(*t);
        transfers_.clear();
        abandoned_.clear();
        curl_multi_cleanup(multiOf(multi_));
        return;
    }
    // Taking a transfer away may wait for its lookup: a thread of its own does it, and owns
    // the multi handle and what is left in it from now on.
    for (auto& t : transfers_) abandoned_.push_back(std::move(t));
    transfers_.clear();
    if (abandoned_.empty()) {
        curl_multi_cleanup(multiOf(multi_));
        return;
    }
    for (auto& t : abandoned_) t->request.reset();
    std::thread([multi = multi_, left = std::move(abandoned_)]() mutable {
        for (auto& t : left) {
            curl_multi_remove_handle(multiOf(multi), t->easy);
            curl_easy_cleanup(t->easy);
        }
        left.clear();
        curl_multi_cleanup(multiOf(multi));
    }).detach();
}

void CurlHttpService::startBundleRead(void* easy) {
    bundle_ = std::make_shared<Bundle>();
    char* path = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(easy), kCaInfo, &path) != CURLE_OK || !path || !*path) {
        trace("http", "libcurl names no certificate bundle; each TLS handshake finds its own");
        bundle_->ready = true;
        return;
    }
    std::thread([bundle = bundle_, file = std::string(path)] {
        std::ifstream in(file, std::ios::binary);
        bundle->pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bundle->ok = !bundle->pem.empty();
        if (bundle->ok) {
            bundle->blob.data = bundle->pem.data();
            bundle->blob.len = bundle->pem.size();
            bundle->blob.flags = CURL_BLOB_NOCOPY;
        }
        bundle->ready.store(true, std::memory_order_release);
    }).detach();
}

bool CurlHttpService::addToMulti(std::unique_ptr<Transfer>& t) {
    CURL* e = t->easy;
    if (bundle_ && bundle_->ok) {
        // The bundle from memory; the certificate folder too would be read during handshakes.
        if (curl_easy_setopt(e, kCaInfoBlob, &bundle_->blob) == CURLE_OK) {
            curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr));
            t->bundle = bundle_;
        }
    }
    CURLMcode rc = curl_multi_add_handle(multiOf(multi_), e);
    if (rc != CURLM_OK) {
        curl_easy_cleanup(e);
        t->easy = nullptr;
        refused_.emplace_back(t->request, std::string("libcurl refused the transfer: ") + curl_multi_strerror(rc));
        return false;
    }
    transfers_.push_back(std::move(t));
    return true;
}

// Waiting transfers go to the multi handle once the client is made and the certificate bundle
// is read; each takes its easy handle when the client is there.
void CurlHttpService::addWaitingTransfers() {
    if (waiting_.empty() || !client_ || !client_->ready.load(std::memory_order_acquire)) return;
    if (!multi_ && !clientFailed_) {
        multi_ = client_->multi;
        clientFailed_ = !multi_;
    }
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& t : waiting) {
        if (t->request->cancelled()) {
            if (t->easy) curl_easy_cleanup(t->easy);
            continue;
        }
        if (clientFailed_) {
            refused_.emplace_back(t->request, "no HTTP client available");
            continue;
        }
        if (!t->easy && !prepare(*t)) {
            refused_.emplace_back(t->request, "libcurl could not create a transfer");
            continue;
        }
        if (bundle_->ready.load(std::memory_order_acquire)) addToMulti(t);
        else waiting_.push_back(std::move(t));
    }
}

void CurlHttpService::startClient() {
    client_ = std::make_shared<Client>();
    std::thread([client = client_] {
        CURLM* m = openClient();
        std::lock_guard<std::mutex> hold(client->lock);
        if (client->abandoned) {
            if (m) curl_multi_cleanup(m);
            return;
        }
        client->multi = m;
        client->ready.store(true, std::memory_order_release);
    }).detach();
}

// The easy handle of a transfer, with every option the game's requests share.
bool CurlHttpService::prepare(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(settings_.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(settings_.totalTimeout.count()));
    // Refuses at once a body whose announced length is over the cap; the
    // write callback catches the ones that do not announce it.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(settings_.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBodyData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "doctors-house");
    // Taking the transfer away during its name lookup then leaves the lookup to end by itself.
    quickExit_ = options_.quickExit && curl_easy_setopt(e, kQuickExit, 1L) == CURLE_OK;
    if (!bundle_) startBundleRead(e);
    return true;
}

std::shared_ptr<HttpRequest> CurlHttpService::get(const std::string& url, HttpCompletion onComplete,
                                                  HttpFailure onError) {
    auto request = std::make_shared<BasicHttpRequest>(url, std::move(onComplete), std::move(onError));
    if (!isHttpUrl(url)) {
        refused_.emplace_back(request, kRefusedScheme);
        return request;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->url = url;
    t->maxBody = settings_.maxBodyBytes;
    waiting_.push_back(std::move(t));
    if (!client_) startClient();
    addWaitingTransfers();
    return request;
}

void CurlHttpService::wait(int fd, std::chrono::milliseconds longest) {
    int ms = int(std::clamp<long long>(longest.count(), 0, 60'000));
    if (!refused_.empty()) ms = 0;                      // poll() has outcomes to deliver
    else if (!waiting_.empty()) ms = std::min(ms, 5);  // the client or the bundle is being made
    if (multi_ && (!transfers_.empty() || !abandoned_.empty())) {
        // libcurl's sockets and timers, and fd.
        curl_waitfd extra{fd, CURL_WAIT_POLLIN, 0};
        curl_multi_wait(multiOf(multi_), &extra, 1, ms, nullptr);
        return;
    }
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, ms);
}

void CurlHttpService::removeTransfer(Transfer& t) {
    curl_multi_remove_handle(multiOf(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

void CurlHttpService::poll() {
    if (polling_) {
        trace("http", "poll() called from inside an HTTP callback; ignored");
        return;
    }
    polling_ = true;

    struct Outcome {
        std::shared_ptr<BasicHttpRequest> request;
        bool ok = false;
        HttpResponse response;
        std::string error;
    };
    std::vector<Outcome> outcomes;
    addWaitingTransfers();
    for (auto& [request, why] : refused_) outcomes.push_back({request, false, {}, std::move(why)});
    refused_.clear();

    // Cancelled transfers go now; nothing will be delivered for them. Without quick exits,
    // those in the multi handle stay there, silenced, until libcurl is done with them.
    std::erase_if(waiting_, [&](const std::unique_ptr<Transfer>& t) {
        if (!t->request->cancelled()) return false;
        if (t->easy) curl_easy_cleanup(t->easy);
        return true;
    });
    std::erase_if(transfers_, [&](std::unique_ptr<Transfer>& t) {
        if (!t->request->cancelled()) return false;
        if (quickExit_) removeTransfer(*t);
        else abandoned_.push_back(std::move(t));
        return true;
    });

    if (multi_ && (!transfers_.empty() || !abandoned_.empty())) {
        int running = 0;
        CURLMcode rc = curl_multi_perform(multiOf(multi_), &running);
        if (rc != CURLM_OK) trace("http", "curl_multi_perform: ", curl_multi_strerror(rc));

        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
            auto same = [&](const std::unique_ptr<Transfer>& t) { return t.get() == done; };
            auto gone = std::find_if(abandoned_.begin(), abandoned_.end(), same);
            if (gone != abandoned_.end()) {  // its lookup is over: taking it away waits for nothing
                removeTransfer(**gone);
                abandoned_.erase(gone);
                continue;
            }
            auto it = std::find_if(transfers_.begin(), transfers_.end(), same);
            if (it == transfers_.end()) continue;
            Transfer& t = **it;
            Outcome out{t.request, false, {}, {}};
            CURLcode result = msg->data.result;
            if (result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
                out.ok = true;
                out.response.status = int(status);
                out.response.body = std::move(t.body);
            } else if (t.overflow || result == CURLE_FILESIZE_EXCEEDED) {
                out.error = "the body is longer than " + std::to_string(t.maxBody) + " bytes";
            } else {
                out.error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
            }
            removeTransfer(t);
            transfers_.erase(it);
            outcomes.push_back(std::move(out));
        }
    }

    // Delivered last, from a list of our own: a callback may start or cancel
    // requests freely.
    for (auto& o : outcomes) {
        if (o.request->done()) continue;  // cancelled meanwhile
        if (o.ok) {
            o.request->complete(o.response);
        } else {
            trace("http", "GET ", o.request->url(), " failed: ", o.error);
            o.request->fail(o.error);
        }
    }
    polling_ = false;
}

}  // namespace eng
