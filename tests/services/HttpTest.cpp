// HTTP GET: the libcurl service, and the service that runs it in the network helper process,
// against a real server on 127.0.0.1 that the test starts itself; and the scripted service that
// game tests use.
#include "engine/backends/desktop/CurlHttpService.h"
#include "engine/backends/desktop/NetProtocol.h"
#include "engine/backends/desktop/ProcessHttpService.h"
#include "engine/backends/headless/FakeHttpService.h"
#include "engine/services/Http.h"
#include "engine/services/Trace.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A socket bound to a free loopback port. Listening, it accepts connections
// in the kernel but never answers them; closed, its port refuses connections.
class RawSocket {
public:
    explicit RawSocket(bool listening) {
        // SOCK_CLOEXEC keeps the descriptor out of a program started by exec while the socket is
        // open. A child that inherited it would keep the port bound after close() here.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port, so test runs side by side do not fight over a
        // fixed one. getsockname() then reads back the number that was chosen, which has to happen
        // before the non-listening case closes the socket.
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
    // May run twice, since a non-listening socket is closed in the constructor and again by the
    // destructor. Setting fd_ to -1 makes the second call do nothing; otherwise it could close an
    // unrelated descriptor that had since been given the same number.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

// The body limit given to both services through testSettings(). The expected error text "longer
// than 4096 bytes" spells the number out, so a change here must be made there as well.
constexpr std::size_t kCap = 4096;

// A real HTTP server that runs on its own thread for as long as the object lives. The handlers
// share nothing with the test: each response is built from the request alone, so no locking is
// needed.
class LoopbackServer {
public:
    // The order matters: the routes are in place before the thread starts to serve them, and the
    // port is known before the thread exists, so url() can read port_ without a race.
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<config trackingUrl=\"x\"/>", "text/xml");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        // The digits in the path become the body length: /fixed/4097 answers 4097 times 'f'.
        // set_content() knows the whole body, so the length is announced in the headers.
        server_.Get(R"(/fixed/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'f'), "text/plain");
        });
        // Chunked: the length is not announced, only the bytes show it.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            std::size_t total = std::stoul(req.matches[1]);
            // The library calls this again and again with the number of bytes sent so far. For a
            // total of 4096 the pieces are 1000, 1000, 1000, 1000 and 96 bytes, and the call with
            // offset 4096 ends the body. The total is captured by value because the provider runs
            // after the handler has returned.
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
        // Waits up to about two seconds for the accept loop, so that neither a request nor the
        // destructor's stop() comes before the server runs.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // stop() has to come first: listen_after_bind() returns only once the server is stopped,
        // so a join() before it would wait for ever. The join itself is needed because destroying
        // a joinable thread terminates the program.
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
    // Counters rather than flags, so that a callback delivered twice, or an error after a
    // completion, shows up in the test.
    int completions = 0, errors = 0;
    eng::HttpResponse response;
    std::string error;
    bool over() const { return completions + errors > 0; }
    // The callback writes through a pointer to this Outcome, so the object must stay where it is
    // for as long as the request may still call back.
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
    // Polls at least once before it looks at the condition, so success is always 1 or more and
    // callers check for a result above 0. With a condition that is always false it makes exactly
    // maxPolls polls, which the tests use to give an unwanted late callback its chance to appear.
    for (int polls = 1; polls <= maxPolls; ++polls) {
        http.poll();
        if (until()) return polls;
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

// Collects trace lines while it lives by replacing the global sink, and puts the earlier sink back
// at the end. Because the sink holds a pointer to this object, it must not outlive it, and nested
// captures have to end in reverse order.
class TraceCapture {
public:
    TraceCapture() : previous_(eng::setTraceSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~TraceCapture() { eng::setTraceSink(previous_); }
    bool has(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Declared before previous_ on purpose: members are built in declaration order, and the
    // initializer of previous_ installs the sink that appends here. Each line is copied, as a
    // string_view does not own its text.
    std::vector<std::string> lines;

private:
    eng::TraceSink previous_;
};

// Time-outs long enough for a loopback server, yet bounded, so that a request which hangs ends in
// an error instead of stalling the suite.
eng::HttpSettings testSettings() {
    eng::HttpSettings s;
    s.connectTimeout = 2s;
    s.totalTimeout = 5s;
    s.maxBodyBytes = kCap;
    return s;
}

// DH_NET_HELPER is a macro that the build must define as the path of the helper program.
eng::ProcessHttpService::Options builtHelper() {
    eng::ProcessHttpService::Options o;
    o.helper = DH_NET_HELPER;
    return o;
}

// Every behaviour of a client holds for both: the one in the game's process and the one that
// makes its requests in the helper.
template <class Service>
std::unique_ptr<Service> makeClient(eng::HttpSettings settings);
// Service cannot be deduced from the settings, so callers name it, and the compiler matches this
// specialization by its return type. The primary template has no body: a further service without a
// specialization of its own fails to link.
template <>
std::unique_ptr<eng::CurlHttpService> makeClient(eng::HttpSettings settings) {
    return std::make_unique<eng::CurlHttpService>(settings);
}
template <>
std::unique_ptr<eng::ProcessHttpService> makeClient(eng::HttpSettings settings) {
    return std::make_unique<eng::ProcessHttpService>(settings, builtHelper());
}

// Each test gets a fresh server and client. Members are destroyed in reverse order, so the client
// goes before the server it talks to, and the trace capture goes last and still hears what both
// say while they shut down.
template <class Service>
class HttpClientTest : public ::testing::Test {
protected:
    // Keeps libcurl from sending loopback requests to a proxy named in the developer's
    // environment. It is set before any client exists, so a helper started later can inherit it.
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1", 1); }

    TraceCapture traces;
    LoopbackServer server;
    std::unique_ptr<Service> client = makeClient<Service>(testSettings());
    Service& http = *client;
};

// Supplies the suffix of each typed suite's name; without it GoogleTest would number the two
// services 0 and 1.
struct ClientNames {
    template <class Service>
    static std::string GetName(int) {
        return std::is_same_v<Service, eng::CurlHttpService> ? "InProcess" : "HelperProcess";
    }
};
using Clients = ::testing::Types<eng::CurlHttpService, eng::ProcessHttpService>;
TYPED_TEST_SUITE(HttpClientTest, Clients, ClientNames);

TYPED_TEST(HttpClientTest, EveryHttpStatusIsACompletionWithItsBody) {
    // In a typed test the fixture is a dependent base class, so its members are reached only
    // through this->. The local references spare the test bodies that, and maybe_unused covers the
    // tests that need just one of them.
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    // The last two bodies are 4096 bytes long, the largest that must still pass. The next test
    // sends 4097 and expects an error, so the two together pin the limit to the byte.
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
        // Even if the answer were already there, the request is not done until a poll has
        // delivered it.
        EXPECT_FALSE(request->done());
        ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
        EXPECT_EQ(o.errors, 0) << o.error;
        EXPECT_EQ(o.response.status, c.status);
        EXPECT_EQ(o.response.body, c.body);
        EXPECT_TRUE(request->done());
        // Five more polls after the delivery, to catch a second one.
        pollUntil(http, [] { return false; }, 5);
        EXPECT_EQ(o.completions, 1) << "delivered once";
    }
    EXPECT_EQ(http.pending(), 0u);
}

TYPED_TEST(HttpClientTest, TransportFailuresAreErrors) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    // Nothing listens on this port any more, so a connection to it is refused.
    RawSocket closed(false);
    struct Case {
        const char* label;
        std::string url;
        // An empty part accepts any message, since find("") answers position 0. It is used where
        // the wording comes from elsewhere and only a non-empty error is required.
        std::string errorPart;
    };
    // The two oversized bodies take different paths: 4097 announced bytes can be turned down from
    // the header, while the chunked 100000 show their size only as they arrive and have to be
    // counted.
    const std::vector<Case> cases = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(closed.port()) + "/x", ""},
        {"announced body over the cap", server.url("/fixed/" + std::to_string(kCap + 1)), "longer than 4096 bytes"},
        {"chunked body over the cap", server.url("/chunked/100000"), "longer than 4096 bytes"},
        {"redirect to another scheme", server.url("/to-ftp"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the "failed" line of an earlier case would satisfy the trace check of a
        // later one.
        this->traces.lines.clear();
        Outcome o;
        http.get(c.url, o.onComplete(), o.onError());
        ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
        EXPECT_EQ(o.completions, 0);
        EXPECT_EQ(o.errors, 1);
        EXPECT_FALSE(o.error.empty());
        EXPECT_NE(o.error.find(c.errorPart), std::string::npos) << o.error;
        EXPECT_TRUE(this->traces.has("failed")) << "the failure is traced";
    }
}

TYPED_TEST(HttpClientTest, AServerThatNeverAnswersTimesOutWithoutHoldingUpAFrame) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    // The kernel completes the connection although nobody accepts it, so the connect time-out does
    // not apply and the total time-out has to end the request.
    RawSocket silent(true);
    eng::HttpSettings settings = testSettings();
    settings.totalTimeout = 300ms;
    auto quickClient = makeClient<TypeParam>(settings);
    auto& quick = *quickClient;
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    quick.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/configuration.xml", o.onComplete(),
              o.onError());
    const int polls = pollUntil(quick, [&] { return o.over(); });
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_GT(polls, 0);
    EXPECT_EQ(o.errors, 1);
    // Five milliseconds of slack below the 300 ms allow for timer rounding.
    EXPECT_GE(waited, 295ms) << "the error comes with the time-out, not before";
    // With a 1 ms sleep between polls, 300 ms give far more than 30 polls
    // unless a poll waits on the network.
    EXPECT_GT(polls, 30) << "a poll blocked";
}

TYPED_TEST(HttpClientTest, CancelSuppressesTheCallbackAndReleasesWhatItHolds) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    RawSocket silent(true);
    // Each of the two lambdas below holds a copy, so the count falls back to 1 only when both
    // callbacks of the cancelled request have been destroyed.
    auto held = std::make_shared<int>(0);
    Outcome cancelled, other, hung;
    auto request = http.get(
        server.url("/ok"), [&, held](const eng::HttpResponse&) { ++cancelled.completions; },
        [&, held](const std::string&) { ++cancelled.errors; });
    auto hanging = http.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", hung.onComplete(),
                            hung.onError());
    http.get(server.url("/ok"), other.onComplete(), other.onError());
    // Lets the service work on all three requests once before two of them are cancelled, one with
    // an answer on its way and one that would never get any.
    http.poll();
    request->cancel();
    hanging->cancel();
    EXPECT_TRUE(request->done());
    EXPECT_EQ(held.use_count(), 1) << "cancel drops the callbacks at once";
    // The third request must still complete, which shows that a cancel touches only its own
    // transfer.
    ASSERT_GT(pollUntil(http, [&] { return other.over(); }), 0);
    pollUntil(http, [] { return false; }, 20);
    EXPECT_FALSE(cancelled.over());
    EXPECT_FALSE(hung.over());
    EXPECT_EQ(http.pending(), 0u) << "cancelled transfers are gone";
}

TYPED_TEST(HttpClientTest, ADroppedRequestStillCallsBackAndThenLetsGo) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    Outcome o;
    auto held = std::make_shared<int>(0);
    // The returned handle is dropped at once and there is no error callback. Neither may stop the
    // completion from being delivered.
    http.get(server.url("/ok"), [&, held](const eng::HttpResponse& r) { o.onComplete()(r); }, nullptr);
    // One reference is the local variable and one is the copy inside the callback, so the service
    // must keep a single copy of the callback.
    EXPECT_EQ(held.use_count(), 2);
    ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
    EXPECT_EQ(o.response.status, 200);
    EXPECT_EQ(held.use_count(), 1) << "the callback is released once it has run";
}

TYPED_TEST(HttpClientTest, ACallbackMayStartTheNextRequest) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    // The tracking call is made from the completion of the configuration fetch.
    Outcome first, second;
    // The inner get() runs inside poll(), while the service is delivering. A service that walks
    // its list of requests at that moment must cope with the list growing.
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

TYPED_TEST(HttpClientTest, TheServiceMayGoWithRequestsInFlight) {
    [[maybe_unused]] auto& http = this->http;
    [[maybe_unused]] auto& server = this->server;
    Outcome o;
    std::shared_ptr<eng::HttpRequest> request;
    {
        // The service is destroyed at the end of this block, while the handle in request lives on.
        // Destruction must not call the callbacks, and the later cancel() must not reach into the
        // service that is gone.
        auto shortLived = makeClient<TypeParam>(testSettings());
        request = shortLived->get(server.url("/ok"), o.onComplete(), o.onError());
        shortLived->poll();
    }
    request->cancel();
    EXPECT_FALSE(o.over());
}

// What only the helper process can do: not be there, die, leave, talk nonsense.
class HelperProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1", 1); }
    static void TearDownTestSuite() {
        for (auto& path : scratchFiles()) std::remove(path.c_str());
        scratchFiles().clear();
    }
    static std::vector<std::string>& scratchFiles() {
        // A function-local static, shared by all tests of the suite, so that the files can be
        // removed once after the last of them.
        static std::vector<std::string> files;
        return files;
    }
    // A file of this test process in the temporary folder, removed after the suite: runs of
    // the tests side by side (another build's suite, a repeat) never share one.
    static std::string scratch(const std::string& name) {
        std::string path = ::testing::TempDir() + "/http-test-" + std::to_string(::getpid()) + "-" + name;
        // A name may be asked for repeatedly, as the log in the damaged-message test is, but its
        // path is listed only once.
        if (std::find(scratchFiles().begin(), scratchFiles().end(), path) == scratchFiles().end())
            scratchFiles().push_back(path);
        return path;
    }
    // A stand-in for the helper: a shell script in the test's temporary folder.
    static std::string script(const std::string& name, const std::string& body) {
        std::string path = scratch(name);
        // The temporary stream is closed at the end of this statement, which both flushes the
        // script and matters for running it: Linux refuses to execute a file that is still open
        // for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    static eng::ProcessHttpService::Options helper(std::string path) {
        eng::ProcessHttpService::Options o;
        o.helper = std::move(path);
        return o;
    }

    TraceCapture traces;
    LoopbackServer server;
};

TEST_F(HelperProcessTest, AHelperThatCannotRunOrTalksNonsenseFailsItsRequestsAndTheGameGoesOn) {
    struct Case {
        const char* label;
        std::string helper;
        std::string errorPart;
    };
    // The scripts that print a bad frame go on with "exec sleep 30", so the pipe stays open and
    // the error must come from the frame, not from the helper's end. exec puts sleep in the
    // shell's place, so stopping the helper's pid leaves no child behind. In the last case the
    // length \011 is 9: the kind letter and the eight bytes after it.
    const std::vector<Case> cases = {
        {"missing", ::testing::TempDir() + "/no-such-folder/doctors-house-net", "could not be started"},
        {"exits at once", script("exits.sh", "exit 3"), "ended"},
        // A length of 2 GiB: refused from its first four bytes, nothing of that size is made.
        {"a frame over the cap", script("huge.sh", "printf '\\377\\377\\377\\177R'; exec sleep 30"), "damaged"},
        {"a frame of no known kind",
         script("unknown.sh", "printf '\\011\\000\\000\\000Z\\001\\000\\000\\000\\000\\000\\000\\000'; exec sleep 30"),
         "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        traces.lines.clear();
        eng::ProcessHttpService http(testSettings(), helper(c.helper));
        Outcome first, second;
        http.get(server.url("/ok"), first.onComplete(), first.onError());
        // A second request waits on the same broken helper, to show that all it held fails and not
        // just the first.
        http.get(server.url("/missing"), second.onComplete(), second.onError());
        EXPECT_FALSE(first.over()) << "nothing is delivered inside get()";
        ASSERT_GT(pollUntil(http, [&] { return first.over() && second.over(); }), 0);
        for (const Outcome* o : {&first, &second}) {
            EXPECT_EQ(o->completions, 0);
            EXPECT_EQ(o->errors, 1);
            EXPECT_NE(o->error.find(c.errorPart), std::string::npos) << o->error;
        }
        EXPECT_TRUE(traces.has("failed")) << "the failure is traced";
        EXPECT_EQ(http.pending(), 0u);
        EXPECT_EQ(http.helperPid(), 0) << "a helper that talks nonsense is stopped";
    }
}

TEST_F(HelperProcessTest, AHelperKilledMidRequestFailsWhatItHeldAndTheNextRequestStartsAnother) {
    RawSocket silent(true);
    eng::ProcessHttpService http(testSettings(), builtHelper());
    Outcome hung, late, next;
    http.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", hung.onComplete(), hung.onError());
    // A pid above 0 right after get() shows that the helper is started there, without waiting for
    // a poll.
    const pid_t first = http.helperPid();
    ASSERT_GT(first, 0);
    pollUntil(http, [] { return false; }, 20);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // Once it is dead, a request written to it meets a closed pipe: no SIGPIPE ends the game,
    // which keeps the signal's default action (the loopback server's library ignores it).
    siginfo_t info{};
    // WNOWAIT waits for the death but leaves the process unreaped. The service can then still
    // collect it itself, and the pid cannot be reused meanwhile.
    ASSERT_EQ(::waitid(P_PID, first, &info, WEXITED | WNOWAIT), 0);
    // The old action is saved and put back straight after the get(), so only the write to the dead
    // helper runs with the default one.
    struct sigaction byDefault {}, previous{};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &byDefault, &previous);
    http.get(server.url("/ok"), late.onComplete(), late.onError());
    ::sigaction(SIGPIPE, &previous, nullptr);
    ASSERT_GT(pollUntil(http, [&] { return hung.over() && late.over(); }), 0);
    EXPECT_EQ(hung.errors, 1);
    EXPECT_NE(hung.error.find("ended"), std::string::npos) << hung.error;
    EXPECT_EQ(late.errors, 1) << "it was given to the helper that died";
    EXPECT_TRUE(traces.has("failed"));

    // The service must recover by itself: the same object, with no reset, answers through a helper
    // with a new pid.
    http.get(server.url("/ok"), next.onComplete(), next.onError());
    ASSERT_GT(pollUntil(http, [&] { return next.over(); }), 0);
    EXPECT_EQ(next.response.status, 200) << next.error;
    EXPECT_NE(http.helperPid(), first);
}

TEST_F(HelperProcessTest, TheHelperLeavesWhenIdleAndLaterRequestsStillWork) {
    eng::ProcessHttpService::Options options = builtHelper();
    options.helperIdle = std::chrono::milliseconds(30);
    eng::ProcessHttpService http(testSettings(), options);
    Outcome o;
    http.get(server.url("/ok"), o.onComplete(), o.onError());
    const pid_t first = http.helperPid();
    ASSERT_GT(pollUntil(http, [&] { return o.over(); }), 0);
    ASSERT_GT(pollUntil(http, [&] { return http.helperPid() == 0; }), 0) << "the helper left by itself";
    // Its pid is reaped: no zombie is left behind.
    pollUntil(http, [&] { return ::kill(first, 0) != 0; });
    // Signal 0 only tests for existence, and it still succeeds for a dead process that has not
    // been reaped. A failure therefore shows that the pid was collected.
    EXPECT_NE(::kill(first, 0), 0);

    // A request written to a helper that has said goodbye (and gone) goes to the next one.
    options.helperIdle = std::chrono::milliseconds(20);
    eng::ProcessHttpService restless(testSettings(), options);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Outcome each;
        restless.get(server.url("/ok"), each.onComplete(), each.onError());
        ASSERT_GT(pollUntil(restless, [&] { return each.over(); }), 0);
        EXPECT_EQ(each.response.status, 200) << each.error;
        // Five times the idle limit of 20 ms, so the helper has normally left before the next
        // get(), while the service has not yet read about it.
        std::this_thread::sleep_for(100ms);  // no poll: its goodbye waits in the pipe
    }
}

// A helper that says goodbye at once is started again only after a wait that grows, and after
// a few in a row the request fails: it is not restarted at every poll.
TEST_F(HelperProcessTest, AHelperThatLeavesAtOnceIsRestartedWithBackoffThenTheRequestFails) {
    const std::string counter = scratch("bye-starts");
    // A repeat of the test within the same process uses the same path, and lines left by the
    // earlier run would be counted as starts.
    std::remove(counter.c_str());
    // Each run of the script appends one line to the counter file, prints a single goodbye frame
    // and exits.
    eng::ProcessHttpService http(
        testSettings(), helper(script("bye.sh", "echo >>" + counter +
                                                    "\nprintf '\\011\\000\\000\\000B\\000\\000\\000\\000\\000"
                                                    "\\000\\000\\000'")));
    Outcome o;
    http.get(server.url("/ok"), o.onComplete(), o.onError());
    int polls = pollUntil(http, [&] { return o.over(); });
    ASSERT_GT(polls, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_NE(o.error.find("left with the request unanswered"), std::string::npos) << o.error;
    std::ifstream in(counter);
    // The empty braces stand for a default-built iterator, which marks the end of the stream. One
    // newline was written per start, so the count of newlines is the count of starts.
    int starts = int(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    EXPECT_EQ(starts, eng::ProcessHttpService::kMaxQuickEnds);
    // 50, 100, 200 and 400 ms of waiting between them.
    EXPECT_TRUE(traces.has("the next one starts in 400 ms"));
}

// A helper that floods the pipe is read a bounded amount per poll: the answer behind four
// mebibytes of frames for no request takes many polls, each of them short.
TEST_F(HelperProcessTest, AFloodFromTheHelperIsReadABoundedAmountPerPoll) {
    std::string frames;
    const std::int32_t status = 200;
    while (frames.size() < (4u << 20)) eng::net::appendFrame(frames, eng::net::Response, 999, "x", &status);
    eng::net::appendFrame(frames, eng::net::Response, 1, "done", &status);
    // The frames go to a file that the script copies out with cat. They carry number 999, which no
    // request here has, and are to be skipped; the last one carries 1, the number of the service's
    // first request.
    const std::string flood = scratch("flood.bin");
    std::ofstream(flood, std::ios::binary) << frames;
    eng::ProcessHttpService http(testSettings(), helper(script("flood.sh", "cat " + flood + "; exec sleep 30")));
    Outcome o;
    http.get(server.url("/ok"), o.onComplete(), o.onError());
    int polls = pollUntil(http, [&] { return o.over(); });
    ASSERT_GT(polls, 0);
    EXPECT_EQ(o.response.body, "done") << o.error;
    // A poll takes at most kMaxReadPerPoll bytes, so the size divided by it is the least number of
    // polls possible. The division rounds down, which keeps the bound valid for a last, partly
    // filled read.
    EXPECT_GE(polls, int(frames.size() / eng::ProcessHttpService::kMaxReadPerPoll));
}

TEST_F(HelperProcessTest, DestroyingTheServiceEndsItsHelper) {
    RawSocket silent(true);
    pid_t pid = 0;
    {
        eng::ProcessHttpService http(testSettings(), builtHelper());
        // The silent socket keeps the request open, so the helper is still busy when the service
        // goes. Both callbacks are null, as nothing is to be delivered.
        http.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", nullptr, nullptr);
        pid = http.helperPid();
        http.poll();
    }
    ASSERT_GT(pid, 0);
    // Nobody polls any more, so the destructor must have seen to it that the helper ends and is
    // reaped. The loop gives that about five seconds.
    for (int i = 0; i < 5000 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_NE(::kill(pid, 0), 0) << "the helper is gone, and reaped";
}

TEST_F(HelperProcessTest, TheHelperEndsCleanlyOnADamagedMessageFromTheGame) {
    struct Case {
        const char* label;
        const char* bytes;  // for printf
    };
    const std::vector<Case> cases = {
        {"a length over any address", "\\377\\377\\377\\177G"},
        {"a length under a frame's least", "\\001\\000\\000\\000G"},
        {"an unknown kind", "\\011\\000\\000\\000Q\\001\\000\\000\\000\\000\\000\\000\\000"},
        {"a request number that does not grow",
         "\\021\\000\\000\\000G\\000\\000\\000\\000\\000\\000\\000\\000http://x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string log = scratch("helper-damaged.log");
        // A pipeline's status is that of its last command, so the helper's own exit code is what
        // system() reports. The idle limit of 5000 ms keeps an idle exit from coming before the
        // damaged input is dealt with, and the quotes allow spaces in the paths.
        const std::string command = std::string("printf '") + c.bytes + "' | '" + DH_NET_HELPER +
                                    "' --connect-ms 100 --total-ms 100 --max-body 100 --idle-ms 5000 2>'" + log + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "no crash";
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream in(log);
        // The extra parentheses around the first argument keep this from being read as the
        // declaration of a function.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("damaged message"), std::string::npos) << text;
    }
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
        // A new capture for every address, so the "refused" line must come from this one.
        TraceCapture traces;
        Outcome o;
        auto request = http.get(url, o.onComplete(), o.onError());
        EXPECT_FALSE(o.over()) << "nothing is delivered inside get()";
        // A single poll has to be enough, as no network is involved in a refusal.
        http.poll();
        EXPECT_EQ(o.errors, 1);
        EXPECT_EQ(o.completions, 0);
        EXPECT_NE(o.error.find("refused"), std::string::npos) << o.error;
        EXPECT_TRUE(traces.has("refused"));
        EXPECT_TRUE(request->done());
    }
    // The scheme is compared without regard to case, and an address needs a host but no path.
    EXPECT_TRUE(eng::isHttpUrl("HTTP://127.0.0.1/upper-case-scheme"));
    EXPECT_TRUE(eng::isHttpUrl("https://example.org"));
}

TEST(HttpRefusal, CurlRefusesEverythingButHttpAndHttps) {
    eng::CurlHttpService http;
    expectRefusals(http);
}

TEST(HttpRefusal, TheHelperProcessRefusesTheSameWithoutStartingIt) {
    eng::ProcessHttpService http(testSettings(), builtHelper());
    expectRefusals(http);
    // Still no helper after every refusal, so the address check is made in the game's own process.
    EXPECT_EQ(http.helperPid(), 0);
}

TEST(HttpRefusal, TheFakeRefusesTheSame) {
    eng::FakeHttpService http;
    expectRefusals(http);
}

TEST(FakeHttpService, AnswersWhatTheTestScriptedAndRecordsEveryUrl) {
    TraceCapture traces;
    eng::FakeHttpService http;
    http.respond("http://config.test/velmont/configuration_7keys.xml", 200, "<c/>");
    // The last argument is the number of polls to let pass first: with 3, the answer stays away
    // for three polls and comes with the fourth.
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
    // Five requests were made and one was cancelled, which leaves four; the cancelled one no
    // longer counts even before the first poll.
    EXPECT_EQ(http.pending(), 4u);

    http.poll();
    EXPECT_EQ(config.response.status, 200);
    EXPECT_EQ(config.response.body, "<c/>");
    EXPECT_EQ(down.error, "could not resolve host");
    // An address with no script is answered with an error, so a forgotten script shows up in a
    // test instead of leaving its request waiting.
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

    // The first address appears twice because the cancelled request is recorded too: the list
    // shows what was asked for, in order, not what was answered.
    const std::vector<std::string> expected = {
        "http://config.test/velmont/configuration_7keys.xml", "http://config.test/slow", "http://config.test/down",
        "http://elsewhere.test/", "http://config.test/velmont/configuration_7keys.xml"};
    EXPECT_EQ(http.requestedUrls(), expected);
    EXPECT_TRUE(traces.has("could not resolve host"));
}

}  // namespace
