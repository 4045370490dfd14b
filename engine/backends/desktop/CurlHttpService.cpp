#include "engine/backends/desktop/CurlHttpService.h"

#include "engine/services/Trace.h"

#include <algorithm>
#include <mutex>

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
    X(curl_multi_strerror)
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

struct CurlHttpService::Transfer {
    std::shared_ptr<BasicHttpRequest> request;
    CURL* easy = nullptr;
    std::string body;
    std::size_t maxBody = 0;
    bool overflow = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

// Loads and initialises libcurl at the first request; answers whether it can be used.
bool initCurlOnce() {
    if (!curl().ok) return false;
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) trace("http", "libcurl failed to initialise");
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (info && !(info->features & CURL_VERSION_ASYNCHDNS))
            trace("http", "libcurl ", info->version, " resolves names synchronously; a slow DNS server may stall frames");
    });
    return true;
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
CurlHttpService::CurlHttpService(HttpSettings settings) : settings_(settings) {}

CurlHttpService::~CurlHttpService() {
    for (auto& t : transfers_) {
        if (multi_) curl_multi_remove_handle(multiOf(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        t->request->cancel();  // releases what the callbacks hold
    }
    transfers_.clear();
    for (auto& r : refused_) r.first->cancel();
    if (multi_) curl_multi_cleanup(multiOf(multi_));
}

std::shared_ptr<HttpRequest> CurlHttpService::get(const std::string& url, HttpCompletion onComplete,
                                                  HttpFailure onError) {
    auto request = std::make_shared<BasicHttpRequest>(url, std::move(onComplete), std::move(onError));
    auto refuse = [&](std::string why) {
        refused_.emplace_back(request, std::move(why));
        return request;
    };
    if (!isHttpUrl(url)) return refuse("refused: only http:// and https:// addresses are fetched");
    if (!multi_ && !clientTried_) {
        clientTried_ = true;
        if (initCurlOnce()) multi_ = curl_multi_init();
        if (!multi_) trace("http", "libcurl could not create a multi handle; every request will fail");
    }
    if (!multi_) return refuse("no HTTP client available");

    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->maxBody = settings_.maxBodyBytes;
    t->easy = curl_easy_init();
    if (!t->easy) return refuse("libcurl could not create a transfer");

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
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
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "doctors-house");

    CURLMcode rc = curl_multi_add_handle(multiOf(multi_), e);
    if (rc != CURLM_OK) {
        curl_easy_cleanup(e);
        return refuse(std::string("libcurl refused the transfer: ") + curl_multi_strerror(rc));
    }
    transfers_.push_back(std::move(t));
    return request;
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
    for (auto& [request, why] : refused_) outcomes.push_back({request, false, {}, std::move(why)});
    refused_.clear();

    // Cancelled transfers go now; nothing will be delivered for them.
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& t) {
        if (!t->request->cancelled()) return false;
        removeTransfer(*t);
        return true;
    });

    if (multi_ && !transfers_.empty()) {
        int running = 0;
        CURLMcode rc = curl_multi_perform(multiOf(multi_), &running);
        if (rc != CURLM_OK) trace("http", "curl_multi_perform: ", curl_multi_strerror(rc));

        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
            auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                   [&](const std::unique_ptr<Transfer>& t) { return t.get() == done; });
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
