// HTTP GET: the libcurl service against a real server on 127.0.0.1 that the
// test starts itself, and the scripted service that game tests use.
#include "engine/backends/desktop/CurlHttpService.h"
#include "engine/backends/headless/FakeHttpService.h"
#include "engine/services/Http.h"
#include "engine/services/Trace.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A socket bound to a free loopback port. Listening, it accepts connections
// in the kernel but never answers them; closed, its port refuses connections.
class RawSocket {
public:
    explicit RawSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (listening)
            ::listen(fd_, 8);
        else
            close();
    }
    ~RawSocket() { close(); }
    int port() const { return port_; }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

constexpr std::size_t kCap = 4096;

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<config trackingUrl=\"x\"/>", "text/xml");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get(R"(/fixed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'f'), "text/plain");
        });
        // Chunked: the length is not announced, only the bytes show it.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            std::size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                std::string piece(std::min<std::size_t>(1000, total - offset), 'c');
                return sink.write(piece.data(), piece.size());
            });
        });
        server_.Get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/secret");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// What one request delivered.
struct Outcome {
    int completions = 0, errors = 0;
    eng::HttpResponse response;
    std::string error;
    bool over() const { return completions + errors > 0; }
    eng::HttpCompletion onComplete() {
        return [this](const eng::HttpResponse& r) {
            ++completions;
            response = r;
        };
    }
    eng::HttpFailure onError() {
        return [this](const std::string& e) {
            ++errors;
            error = e;
        };
    }
};

// Polls as a frame loop would, with a short sleep, until `until` holds;
// answers the number of polls made, or -1 if it never held.
int pollUntil(eng::HttpService& http, const std::function<bool()>& until, int maxPolls = 5000) {
    for (int polls = 1; polls <= maxPolls; ++polls) {
        http.poll();
        if (until()) return polls;
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

class TraceCapture {
public:
    TraceCapture() : previous_(eng::setTraceSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~TraceCapture() { eng::setTraceSink(previous_); }
    bool has(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::TraceSink previous_;
};

eng::HttpSettings testSettings() {
    eng::HttpSettings s;
    s.connectTimeout = 2s;
    s.totalTimeout = 5s;
    s.maxBodyBytes = kCap;
    return s;
}

class CurlHttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1", 1); }

    TraceCapture traces;
    LoopbackServer server;
    eng::CurlHttpService http{testSettings()};
};

TEST_F(CurlHttpTest, EveryHttpStatusIsACompletionWithItsBody) {
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/ok", 200, "<config trackingUrl=\"x\"/>"},
        {"/missing", 404, "nope"},
        {"/to-ok", 200, "<config trackingUrl=\"x\"/>"},  // redirects within http are followed
        {"/fixed/" + std::to_string(kCap), 200, std::string(kCap, 'f')},    // exactly the cap
        {"/chunked/" + std::to_string(kCap), 200, std::string(kCap, 'c')},  // the same, unannounced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome o;
        auto request = http.get(server.url(c.path), o.onComplete(), o.onError());
        EXPECT_FALSE(request->done());
        ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
        EXPECT_EQ(o.errors, 0) << o.error;
        EXPECT_EQ(o.response.status, c.status);
        EXPECT_EQ(o.response.body, c.body);
        EXPECT_TRUE(request->done());
        pollUntil(http, [] { return false; }, 5);
        EXPECT_EQ(o.completions, 1) << "delivered once";
    }
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(CurlHttpTest, TransportFailuresAreErrors) {
    RawSocket closed(false);
    struct Case {
        const char* label;
        std::string url;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(closed.port()) + "/x", ""},
        {"announced body over the cap", server.url("/fixed/" + std::to_string(kCap + 1)), "longer than 4096 bytes"},
        {"chunked body over the cap", server.url("/chunked/100000"), "longer than 4096 bytes"},
        {"redirect to another scheme", server.url("/to-ftp"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        traces.lines.clear();
        Outcome o;
        http.get(c.url, o.onComplete(), o.onError());
        ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
        EXPECT_EQ(o.completions, 0);
        EXPECT_EQ(o.errors, 1);
        EXPECT_FALSE(o.error.empty());
        EXPECT_NE(o.error.find(c.errorPart), std::string::npos) << o.error;
        EXPECT_TRUE(traces.has("failed")) << "the failure is traced";
    }
}

TEST_F(CurlHttpTest, AServerThatNeverAnswersTimesOutWithoutHoldingUpAFrame) {
    RawSocket silent(true);
    eng::HttpSettings settings = testSettings();
    settings.totalTimeout = 300ms;
    eng::CurlHttpService quick(settings);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    quick.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/configuration.xml", o.onComplete(),
              o.onError());
    const int polls = pollUntil(quick, [&] { return o.over(); });
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_GT(polls, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_GE(waited, 295ms) << "the error comes with the time-out, not before";
    // With a 1 ms sleep between polls, 300 ms give far more than 30 polls
    // unless a poll waits on the network.
    EXPECT_GT(polls, 30) << "a poll blocked";
}

TEST_F(CurlHttpTest, CancelSuppressesTheCallbackAndReleasesWhatItHolds) {
    RawSocket silent(true);
    auto held = std::make_shared<int>(0);
    Outcome cancelled, other, hung;
    auto request = http.get(
        server.url("/ok"), [&, held](const eng::HttpResponse&) { ++cancelled.completions; },
        [&, held](const std::string&) { ++cancelled.errors; });
    auto hanging = http.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", hung.onComplete(),
                            hung.onError());
    http.get(server.url("/ok"), other.onComplete(), other.onError());
    http.poll();
    request->cancel();
    hanging->cancel();
    EXPECT_TRUE(request->done());
    EXPECT_EQ(held.use_count(), 1) << "cancel drops the callbacks at once";
    ASSERT_GT(pollUntil(http, [&] { return other.over(); }), 0);
    pollUntil(http, [] { return false; }, 20);
    EXPECT_FALSE(cancelled.over());
    EXPECT_FALSE(hung.over());
    EXPECT_EQ(http.pending(), 0u) << "cancelled transfers are gone";
}

TEST_F(CurlHttpTest, ADroppedRequestStillCallsBackAndThenLetsGo) {
    Outcome o;
    auto held = std::make_shared<int>(0);
    http.get(server.url("/ok"), [&, held](const eng::HttpResponse& r) { o.onComplete()(r); }, nullptr);
    EXPECT_EQ(held.use_count(), 2);
    ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
    EXPECT_EQ(o.response.status, 200);
    EXPECT_EQ(held.use_count(), 1) << "the callback is released once it has run";
}

TEST_F(CurlHttpTest, ACallbackMayStartTheNextRequest) {
    // The tracking call is made from the completion of the configuration fetch.
    Outcome first, second;
    http.get(
        server.url("/ok"),
        [&](const eng::HttpResponse& r) {
            first.onComplete()(r);
            http.get(server.url("/missing"), second.onComplete(), second.onError());
        },
        first.onError());
    ASSERT_GT(pollUntil(http, [&] { return second.over(); }), 0);
    EXPECT_EQ(first.completions, 1);
    EXPECT_EQ(second.response.status, 404);
}

TEST_F(CurlHttpTest, TheServiceMayGoWithRequestsInFlight) {
    Outcome o;
    std::shared_ptr<eng::HttpRequest> request;
    {
        eng::CurlHttpService shortLived(testSettings());
        request = shortLived.get(server.url("/ok"), o.onComplete(), o.onError());
        shortLived.poll();
    }
    request->cancel();
    EXPECT_FALSE(o.over());
}

// Both services refuse the same addresses, the same way: through onError on
// the next poll, never inside get().
void expectRefusals(eng::HttpService& http) {
    const std::vector<std::string> refused = {
        "ftp://127.0.0.1/configuration.xml",
        "file:///etc/hostname",
        "gopher://127.0.0.1/",
        "127.0.0.1/velmont/configuration.xml",
        "",
        "http://",
        "https:///path-without-host",
        "javascript:alert(1)",
        " http://127.0.0.1/leading-space",
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        TraceCapture traces;
        Outcome o;
        auto request = http.get(url, o.onComplete(), o.onError());
        EXPECT_FALSE(o.over()) << "nothing is delivered inside get()";
        http.poll();
        EXPECT_EQ(o.errors, 1);
        EXPECT_EQ(o.completions, 0);
        EXPECT_NE(o.error.find("refused"), std::string::npos) << o.error;
        EXPECT_TRUE(traces.has("refused"));
        EXPECT_TRUE(request->done());
    }
    EXPECT_TRUE(eng::isHttpUrl("HTTP://127.0.0.1/upper-case-scheme"));
    EXPECT_TRUE(eng::isHttpUrl("https://example.org"));
}

TEST(HttpRefusal, CurlRefusesEverythingButHttpAndHttps) {
    eng::CurlHttpService http;
    expectRefusals(http);
}

TEST(HttpRefusal, TheFakeRefusesTheSame) {
    eng::FakeHttpService http;
    expectRefusals(http);
}

TEST(FakeHttpService, AnswersWhatTheTestScriptedAndRecordsEveryUrl) {
    TraceCapture traces;
    eng::FakeHttpService http;
    http.respond("http://config.test/velmont/configuration_7keys.xml", 200, "<c/>");
    http.respond("http://config.test/slow", 500, "later", 3);
    http.fail("http://config.test/down", "could not resolve host");
    Outcome config, slow, down, unscripted, cancelled;
    http.get("http://config.test/velmont/configuration_7keys.xml", config.onComplete(), config.onError());
    http.get("http://config.test/slow", slow.onComplete(), slow.onError());
    http.get("http://config.test/down", down.onComplete(), down.onError());
    http.get("http://elsewhere.test/", unscripted.onComplete(), unscripted.onError());
    http.get("http://config.test/velmont/configuration_7keys.xml", cancelled.onComplete(), cancelled.onError())
        ->cancel();
    EXPECT_FALSE(config.over()) << "nothing is delivered inside get()";
    EXPECT_EQ(http.pending(), 4u);

    http.poll();
    EXPECT_EQ(config.response.status, 200);
    EXPECT_EQ(config.response.body, "<c/>");
    EXPECT_EQ(down.error, "could not resolve host");
    EXPECT_EQ(unscripted.errors, 1);
    EXPECT_FALSE(slow.over());
    EXPECT_FALSE(cancelled.over());
    http.poll();
    http.poll();
    EXPECT_FALSE(slow.over());
    http.poll();
    EXPECT_EQ(slow.response.status, 500);
    EXPECT_EQ(slow.response.body, "later");
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_FALSE(cancelled.over());

    const std::vector<std::string> expected = {
        "http://config.test/velmont/configuration_7keys.xml", "http://config.test/slow", "http://config.test/down",
        "http://elsewhere.test/", "http://config.test/velmont/configuration_7keys.xml"};
    EXPECT_EQ(http.requestedUrls(), expected);
    EXPECT_TRUE(traces.has("could not resolve host"));
}

}  // namespace
