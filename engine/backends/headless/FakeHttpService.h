#pragma once
// A scripted HTTP service for game tests: no network at all.
//
// A test says, per URL, what the server answers (a status and a body, or a
// transport error) and, optionally, how many polls the answer takes to come.
// A URL without a script answers a transport error, as without a network.
// Every requested URL is recorded in order, refused ones included. Refusals
// and deliveries follow the real service's rules: non-http(s) URLs fail, and
// every callback arrives from poll(), never from get().
#include "engine/services/Http.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FakeHttpService : public HttpService {
public:
    FakeHttpService() = default;
    // Abandons unanswered requests without calling back, as the real client does, so that what
    // their callbacks hold is let go.
    ~FakeHttpService() override;
    struct Reply {
        int status = 200;
        std::string body;
        std::optional<std::string> error;  // a transport error instead of a response
        int delayPolls = 0;                // polls that pass before the answer is delivered
    };

    // Every later request of that exact URL gets this reply.
    void script(const std::string& url, Reply reply);
    void respond(const std::string& url, int status, std::string body, int delayPolls = 0);
    void fail(const std::string& url, std::string error, int delayPolls = 0);
    void unscript(const std::string& url);

    const std::vector<std::string>& requestedUrls() const { return requested_; }
    void clearRequested() { requested_.clear(); }
    // Requests not yet delivered or cancelled.
    std::size_t pending() const;

    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete, HttpFailure onError) override;
    void poll() override;
    bool needsPolling() const override { return !pending_.empty(); }

private:
    struct Pending {
        std::shared_ptr<BasicHttpRequest> request;
        Reply reply;
        int pollsLeft = 0;
    };

    std::map<std::string, Reply> scripts_;
    std::vector<std::string> requested_;
    std::vector<Pending> pending_;
};

}  // namespace eng
