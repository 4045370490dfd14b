#pragma once
// Loopback servers for the remote configuration, and the whole game booted on the real libcurl
// service (in the test's process, or in the network helper as the program runs it) against them. Every request goes to 127.0.0.1; names that the tests use for lookups
// that never answer are held by the lookup hook (LookupHook.h) and never reach a resolver.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/backends/desktop/CurlHttpService.h"
#include "engine/backends/desktop/ProcessHttpService.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/backends/headless/SilentAudioService.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/Main.h"
#include "game/managers/ServerManager.h"
#include "game/utils/Singleton.h"

namespace remote {

using namespace std::chrono_literals;

// A socket bound to a free loopback port: listening, it accepts connections in the kernel and
// never answers; closed, its port refuses them.
class RawSocket {
public:
    explicit RawSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (listening) ::listen(fd_, 8);
        else close();
    }
    ~RawSocket() { close(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

// Serves the configuration document and counts the calls of the addresses it names.
class ConfigServer {
public:
    ConfigServer() {
        server_.Get(game::ServerManager::kDocumentPath, [this](const httplib::Request&, httplib::Response& res) {
            ++fetches;
            std::lock_guard lock(m_);
            res.status = status_;
            res.set_content(document_, "text/xml");
        });
        server_.Get("/track", [this](const httplib::Request&, httplib::Response& res) {
            ++tracks;
            res.set_content("ok", "text/plain");
        });
        server_.Get("/install", [this](const httplib::Request&, httplib::Response& res) {
            ++installs;
            res.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
        serve(standardDocument());
    }
    ~ConfigServer() {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The document as we publish it: both addresses on this server, and the information.
    std::string standardDocument() const {
        return "<configuration trackingUrl=\"" + base() + "/track\" tracking_" + game::ServerManager::OS + "=\"" +
               base() + "/install\"><info><cn><![CDATA[新版本]]></cn><en><![CDATA[A new version]]></en></info>"
               "</configuration>";
    }
    void serve(std::string document, int status = 200) {
        std::lock_guard lock(m_);
        document_ = std::move(document);
        status_ = status;
    }
    std::atomic<int> fetches{0}, tracks{0}, installs{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex m_;
    std::string document_;
    int status_ = 200;
};

class TraceCapture {
public:
    TraceCapture() : previous_(eng::setTraceSink([this](std::string_view l) {
        std::lock_guard lock(m_);
        lines_.emplace_back(l);
    })) {}
    ~TraceCapture() { eng::setTraceSink(previous_); }
    bool has(std::string_view part) const {
        std::lock_guard lock(m_);
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> lines_;
    eng::TraceSink previous_;
};

// The game from its root on the real HTTP service, polled at the start of every frame as the
// program does; the longest poll is kept. The service is libcurl's in this process unless one
// is given.
class RemoteGame {
public:
    RemoteGame(std::shared_ptr<eng::MemoryStoreService> stores, const std::string& server,
               eng::HttpSettings settings = quickSettings(), std::shared_ptr<eng::HttpService> http = nullptr)
        : http_(http ? std::move(http) : std::make_shared<eng::CurlHttpService>(settings)) {
        eng::Services s;
        s.audio = std::make_shared<eng::SilentAudioService>();
        s.stores = std::move(stores);
        s.http = http_;
        s.files = eng::services().files;  // the content stays what the test program installed
        previous_ = eng::installServices(s);
        game::resetAllSingletons();
        game::ServerManager::setServerForTesting(server);
        eng::ClipLibrary::shared();
        driver_.stage().addFrameSource([this] {
            auto start = std::chrono::steady_clock::now();
            http_->poll();
            longestPoll_ = std::max(longestPoll_, std::chrono::steady_clock::now() - start);
        });
        main_ = std::make_shared<game::Main>();
        driver_.stage().addChild(main_);
    }
    ~RemoteGame() {
        driver_.stage().removeChildren();
        main_.reset();
        game::resetAllSingletons();
        game::ServerManager::setServerForTesting("");
        eng::installServices(previous_);
    }
    static eng::HttpSettings quickSettings() {
        eng::HttpSettings s;
        s.connectTimeout = 2s;
        s.totalTimeout = 4s;
        return s;
    }
    // Frames with a short real sleep between them, as a window's frame loop gives the network
    // time, until `until` holds or the real-time budget is spent. Answers whether it held.
    bool runUntil(const std::function<bool()>& until, std::chrono::milliseconds budget = 5000ms) {
        auto end = std::chrono::steady_clock::now() + budget;
        while (std::chrono::steady_clock::now() < end) {
            driver_.frame();
            ++frames_;
            if (until()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void runFor(std::chrono::milliseconds time) { runUntil([] { return false; }, time); }
    eng::HeadlessDriver& driver() { return driver_; }
    eng::HttpService& http() { return *http_; }
    // The service the program installs: its requests made by the network helper built here.
    static std::shared_ptr<eng::ProcessHttpService> helperProcess(eng::HttpSettings settings = quickSettings()) {
        eng::ProcessHttpService::Options o;
        o.helper = DH_NET_HELPER;
        return std::make_shared<eng::ProcessHttpService>(settings, o);
    }
    double longestPollMs() const { return std::chrono::duration<double, std::milli>(longestPoll_).count(); }
    int frames() const { return frames_; }

private:
    eng::Services previous_;
    std::shared_ptr<eng::HttpService> http_;
    eng::HeadlessDriver driver_;
    std::shared_ptr<game::Main> main_;
    std::chrono::steady_clock::duration longestPoll_{};
    int frames_ = 0;
};

}  // namespace remote
