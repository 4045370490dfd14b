#pragma once
// HTTP GET through libcurl's multi interface, driven by poll() once per frame. libcurl is
// loaded and initialised at the first request, not before, and by a thread of its own: the
// request waits for it (a frame or two) in the list of waiting transfers.
//
// get() only prepares a transfer and adds it to the multi handle; poll() lets
// libcurl do whatever work is ready (curl_multi_perform, which never waits)
// and then delivers finished transfers. Names are resolved by libcurl's
// threaded resolver where the library has one, so a slow DNS server does not
// hold up a frame either. Redirects are followed within http and https only.
//
// Two things libcurl would otherwise do on the frame thread are kept off it:
//   - taking away a transfer whose name lookup still runs waits for the lookup to end. Where
//     the library knows CURLOPT_QUICK_EXIT, the lookup is left to end on its own; elsewhere a
//     cancelled transfer stays in the multi handle, silenced, until libcurl reports it done,
//     and what is left at destruction goes to a reaper thread that takes it apart.
//   - every TLS handshake would read the certificate bundle from disk. The bundle is read once,
//     by a thread of its own, at the first request; transfers wait for it (a frame or two) and
//     then take it from memory (CURLOPT_CAINFO_BLOB).
#include "engine/services/Http.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class CurlHttpService : public HttpService {
public:
    struct Options {
        // Off: behave as with a library that lacks CURLOPT_QUICK_EXIT (tests use it).
        bool quickExit = true;
    };
    explicit CurlHttpService(HttpSettings settings = {}) : CurlHttpService(settings, Options{}) {}
    CurlHttpService(HttpSettings settings, Options options);
    ~CurlHttpService() override;  // abandons unfinished requests without calling back

    CurlHttpService(const CurlHttpService&) = delete;
    CurlHttpService& operator=(const CurlHttpService&) = delete;

    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete, HttpFailure onError) override;
    void poll() override;
    // Work for the next poll: requests not yet delivered, and cancelled transfers that libcurl
    // still has to end.
    bool needsPolling() const override { return pending() > 0 || !abandoned_.empty(); }

    const HttpSettings& settings() const { return settings_; }
    // Requests not yet delivered (cancelled ones until the next poll included).
    std::size_t pending() const { return transfers_.size() + waiting_.size() + refused_.size(); }
    // Cancelled transfers still in libcurl's hands, waiting to end (without CURLOPT_QUICK_EXIT).
    std::size_t abandoned() const { return abandoned_.size(); }
    // For a process that does nothing but transfers (the network helper): waits until `fd` has
    // something to read, libcurl has work for poll(), or `longest` has passed.
    void wait(int fd, std::chrono::milliseconds longest);

private:
    struct Transfer;
    struct Bundle;
    struct Client;
    void startClient();
    bool prepare(Transfer& t);
    static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* transfer);
    void removeTransfer(Transfer& t);
    void startBundleRead(void* easy);
    void addWaitingTransfers();
    bool addToMulti(std::unique_ptr<Transfer>& t);

    HttpSettings settings_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    Options options_;
    std::vector<std::unique_ptr<Transfer>> transfers_;  // in the multi handle
    std::vector<std::unique_ptr<Transfer>> waiting_;    // for the client and the certificate bundle
    std::vector<std::unique_ptr<Transfer>> abandoned_;  // cancelled, left to end in the multi handle
    std::shared_ptr<Bundle> bundle_;
    bool quickExit_ = false;  // the library took CURLOPT_QUICK_EXIT
    std::vector<std::pair<std::shared_ptr<BasicHttpRequest>, std::string>> refused_;
    bool polling_ = false;
    std::shared_ptr<Client> client_;  // made at the first request
    bool clientFailed_ = false;       // the client is made, without a multi handle
};

}  // namespace eng
