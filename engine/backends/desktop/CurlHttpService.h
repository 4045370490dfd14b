#pragma once
// HTTP GET through libcurl's multi interface, driven by poll() once per frame. libcurl is
// loaded and initialised at the first request, not before.
//
// get() only prepares a transfer and adds it to the multi handle; poll() lets
// libcurl do whatever work is ready (curl_multi_perform, which never waits)
// and then delivers finished transfers. Names are resolved by libcurl's
// threaded resolver where the library has one, so a slow DNS server does not
// hold up a frame either. Redirects are followed within http and https only.
#include "engine/services/Http.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class CurlHttpService : public HttpService {
public:
    explicit CurlHttpService(HttpSettings settings = {});
    ~CurlHttpService() override;  // abandons unfinished requests without calling back

    CurlHttpService(const CurlHttpService&) = delete;
    CurlHttpService& operator=(const CurlHttpService&) = delete;

    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCompletion onComplete, HttpFailure onError) override;
    void poll() override;

    const HttpSettings& settings() const { return settings_; }
    // Requests not yet delivered (cancelled ones until the next poll included).
    std::size_t pending() const { return transfers_.size() + refused_.size(); }

private:
    struct Transfer;
    static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* transfer);
    void removeTransfer(Transfer& t);

    HttpSettings settings_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::pair<std::shared_ptr<BasicHttpRequest>, std::string>> refused_;
    bool polling_ = false;
    bool clientTried_ = false;  // libcurl is loaded and its multi handle made at the first request
};

}  // namespace eng
