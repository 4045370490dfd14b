#pragma once
// HTTP GET for the game: the configuration document and the tracking calls.
//
// Requests are asynchronous without threads of the game's own: get() only
// starts a request, and poll(), called once per frame by the frame loop
// while needsPolling() says there is work, delivers the callbacks of every
// request that has finished since, on the calling thread. A callback is
// never called from inside get().
//
// Outcomes:
//   - a response of any HTTP status, 404 and 500 included, is a completion
//     with that status; the caller decides what a status means;
//   - no connection, a time-out, a body over the size cap, a refused URL (only
//     http:// and https:// are allowed) are errors, with a short text that is
//     also traced.
// Exactly one of the two callbacks runs, once, unless the request is
// cancelled first; after cancel() neither runs.
//
// Lifetime: the service keeps every request alive until its callback has run,
// so a caller may drop the request object at once (fire and forget). Callbacks
// are released as soon as they have run or the request is cancelled, so
// whatever they capture is not kept longer than that.
//
// The documents fetched are XML; read them with parseXml (engine/services/Xml.h).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace eng {

struct HttpResponse {
    int status = 0;
    std::string body;
};

struct HttpSettings {
    std::chrono::milliseconds connectTimeout{10'000};
    // From the start of the request to the last byte of the body.
    std::chrono::milliseconds totalTimeout{30'000};
    // A longer body aborts the transfer with an error.
    std::size_t maxBodyBytes = std::size_t(1) << 20;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;
using HttpFailure = std::function<void(const std::string& error)>;

class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    // No callback runs after this. Does nothing once the request is done.
    virtual void cancel() = 0;
    // True once a callback has been called or the request was cancelled.
    virtual bool done() const = 0;
    virtual const std::string& url() const = 0;
};

class HttpService {
public:
    virtual ~HttpService() = default;
    // Either callback may be empty. The answer may be dropped at once.
    virtual std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete,
                                             HttpFailure onError) = 0;
    // Advances the transfers without waiting and delivers finished requests'
    // callbacks. Requests started from inside a callback are delivered by a
    // later poll.
    virtual void poll() = 0;
    // Whether the next poll has work: a request is in flight or a callback waits to be
    // delivered. While it has none the frame loop may stop polling until something else
    // needs a frame; a request started meanwhile is from the frame thread and is seen then.
    virtual bool needsPolling() const = 0;
};

// The error every service gives a request for an address isHttpUrl refuses.
inline constexpr const char* kRefusedScheme = "refused: only http:// and https:// addresses are fetched";

// True for "http://" or "https://" (scheme in any case) followed by a host.
inline bool isHttpUrl(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    std::size_t rest = 0;
    if (startsWithNoCase("http://"))
        rest = 7;
    else if (startsWithNoCase("https://"))
        rest = 8;
    else
        return false;
    if (rest >= url.size()) return false;
    char first = url[rest];
    return first != '/' && first != '?' && first != '#';
}

// The request object both backends hand out: it holds the callbacks until one
// of them is delivered or the request is cancelled.
class BasicHttpRequest : public HttpRequest {
public:
    BasicHttpRequest(std::string url, HttpCompletion onComplete, HttpFailure onError)
        : url_(std::move(url)), onComplete_(std::move(onComplete)), onError_(std::move(onError)) {}

    void cancel() override {
        if (done_) return;
        done_ = true;
        cancelled_ = true;
        release();
    }
    bool done() const override { return done_; }
    const std::string& url() const override { return url_; }
    bool cancelled() const { return cancelled_; }

    // For the backends: delivers the outcome once; later calls do nothing.
    void complete(const HttpResponse& response) {
        if (done_) return;
        done_ = true;
        HttpCompletion call = std::move(onComplete_);
        release();
        if (call) call(response);
    }
    void fail(const std::string& error) {
        if (done_) return;
        done_ = true;
        HttpFailure call = std::move(onError_);
        release();
        if (call) call(error);
    }

private:
    void release() {
        onComplete_ = nullptr;
        onError_ = nullptr;
    }

    std::string url_;
    HttpCompletion onComplete_;
    HttpFailure onError_;
    bool done_ = false;
    bool cancelled_ = false;
};

}  // namespace eng
