#pragma once
// HTTP GET made by a helper process, doctors-house-net, which runs CurlHttpService: libcurl
// and its TLS libraries never load into the game, and what servers send is parsed out of it.
//
// The helper is started at the first request (posix_spawn, two pipes) and leaves by itself
// after a few seconds with nothing to do; the next request starts another. The game's ends of
// the pipes never block: get() writes what fits and poll() writes the rest, reads what has
// arrived and delivers the callbacks, as Http.h says, on the calling thread.
//
// When the helper cannot be started, or ends with requests in flight (it crashed, was killed,
// sent a damaged message), those requests fail with an error text, traced, and the next one
// starts a new helper. Destroying the service kills the helper and waits for nothing.
//
// A poll reads at most kMaxReadPerPoll bytes from the helper, so that a helper sending without
// end cannot hold a frame. A helper that ends before it has answered anything makes the next
// start wait, from kFirstBackoff doubling up to kMaxBackoff; after kMaxQuickEnds such helpers
// in a row the requests waiting fail.
//
// A write to a helper that has gone raises no SIGPIPE: the signal is blocked around each
// write, and one it raised is taken away before it is unblocked.
#include "engine/services/Http.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ProcessHttpService : public HttpService {
public:
    static constexpr std::size_t kMaxReadPerPoll = 256 * 1024;
    static constexpr std::chrono::milliseconds kFirstBackoff{50}, kMaxBackoff{2000};
    static constexpr int kMaxQuickEnds = 5;

    struct Options {
        // The helper's executable; empty: doctors-house-net beside this program's executable.
        std::string helper;
        // The helper leaves after this long with nothing to do.
        std::chrono::milliseconds helperIdle{5000};
    };
    explicit ProcessHttpService(HttpSettings settings = {}) : ProcessHttpService(settings, Options{}) {}
    ProcessHttpService(HttpSettings settings, Options options);
    ~ProcessHttpService() override;

    ProcessHttpService(const ProcessHttpService&) = delete;
    ProcessHttpService& operator=(const ProcessHttpService&) = delete;

    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete, HttpFailure onError) override;
    void poll() override;

    const HttpSettings& settings() const { return settings_; }
    // Requests not yet delivered (cancelled ones until the next poll included).
    std::size_t pending() const { return requests_.size() + failed_.size(); }
    // Work for the next poll. A helper that leaves while no request is in flight is noticed
    // (and reaped) at the next poll there is, or by the next request.
    bool needsPolling() const override { return pending() > 0; }
    // The helper running now, 0 when there is none.
    pid_t helperPid() const { return pid_; }
    // doctors-house-net in the folder of the running executable.
    static std::string helperBesideProgram();

private:
    struct Entry {
        std::shared_ptr<BasicHttpRequest> request;
        bool sent = false;  // to the helper running now
    };
    using Failed = std::pair<std::shared_ptr<BasicHttpRequest>, std::string>;

    bool startHelper();
    void sendUnsent();
    void flush();
    void readHelper(std::vector<std::pair<std::shared_ptr<BasicHttpRequest>, HttpResponse>>& done);
    // The helper is over: its pipes are closed, it is killed when `kill`, and the requests it
    // held fail with `why`, except those after `resendAfter` (it left without reading them),
    // which go to the next helper.
    void endHelper(const std::string& why, bool kill, std::uint64_t resendAfter = UINT64_MAX);
    void reap();

    HttpSettings settings_;
    Options options_;
    std::string helperPath_;
    std::map<std::uint64_t, Entry> requests_;  // by id, in the order they were made
    std::vector<Failed> failed_;               // delivered at the next poll
    std::uint64_t nextId_ = 1;
    pid_t pid_ = 0;
    int toHelper_ = -1, fromHelper_ = -1;
    std::string output_;  // frames not yet written
    std::string input_;   // bytes of a frame not yet whole
    std::vector<pid_t> exited_;  // helpers gone, not yet reaped
    bool polling_ = false;
    // Helpers in a row that ended without an answer, and when the next may start.
    bool answered_ = false;
    int quickEnds_ = 0;
    std::chrono::steady_clock::time_point nextStart_{};
};

}  // namespace eng
