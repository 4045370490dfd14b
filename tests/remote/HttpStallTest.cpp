// Two ways the HTTP client could hold up a frame, on the real libcurl service: a name lookup
// waited for when its transfer is taken away, and the certificate bundle read at every
// handshake.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "LookupHook.h"
#include "RemoteFixtures.h"

namespace {

using namespace remote;

// Taking a transfer away during a name lookup that never answers, by cancelling it or by
// ending the client, on libcurl's quick exit and on the path for libraries without it. The
// lookup is let go after 1.5 s: a frame thread that waited for it comes back only then.
TEST(HttpStall, TakingATransferAwayDuringASlowNameLookupDoesNotWaitForIt) {
    struct Case {
        const char* name;
        bool quickExit;
        bool destroy;  // end the client instead of cancelling
    };
    const Case cases[] = {
        {"cancel, quick exit", true, false},
        {"end, quick exit", true, true},
        {"cancel, without quick exit", false, false},
        {"end, without quick exit", false, true},
    };
    for (const Case& c : cases) {
        hooks::hold();
        auto http = std::make_unique<eng::CurlHttpService>(RemoteGame::quickSettings(),
                                                           eng::CurlHttpService::Options{c.quickExit});
        bool called = false;
        const int heldBefore = hooks::lookupsEverHeld();
        auto request = http->get(std::string("http://config") + hooks::kNeverAnswers + "/x",
                                 [&](const eng::HttpResponse&) { called = true; },
                                 [&](const std::string&) { called = true; });
        for (int i = 0; i < 2000 && hooks::lookupsEverHeld() == heldBefore; ++i) {
            http->poll();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(hooks::heldLookups(), 0) << c.name << ": the lookup did not reach the hook";
        std::atomic<bool> releasedWhileWaiting{false}, waiting{true};
        std::thread watchdog([&] {
            for (int i = 0; i < 1500 && waiting; ++i) std::this_thread::sleep_for(1ms);
            if (waiting) releasedWhileWaiting = true;
            hooks::release();
        });
        const auto start = std::chrono::steady_clock::now();
        if (c.destroy) {
            http.reset();
        } else {
            request->cancel();
            http->poll();  // takes the cancelled transfer away
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        waiting = false;
        watchdog.join();
        std::printf("[ %s during a held lookup ] %.1f ms\n", c.name, ms);
        EXPECT_FALSE(releasedWhileWaiting) << c.name << ": the frame thread waited " << ms << " ms for the lookup";
        if (http) {
            // The silenced transfer ends once its lookup does, and nothing is delivered for it.
            for (int i = 0; i < 3000 && http->abandoned() > 0; ++i) {
                http->poll();
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_EQ(http->abandoned(), 0u) << c.name;
            EXPECT_EQ(http->pending(), 0u) << c.name;
        }
        EXPECT_FALSE(called) << c.name;
        http.reset();
        // The detached lookups have ended before the next case holds again.
        for (int i = 0; i < 3000 && hooks::heldLookups() > 0; ++i) std::this_thread::sleep_for(1ms);
    }
}

// A self-signed certificate for 127.0.0.1, made for this run.
struct TestCertificate {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("dh-remote-cert-" + std::to_string(::getpid()));
    std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    bool ok = false;
    TestCertificate() {
        std::filesystem::create_directories(dir);
        EVP_PKEY* pkey = EVP_RSA_gen(2048);
        X509* x = X509_new();
        if (!pkey || !x) return;
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), 0);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, pkey);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(x, name);
        X509_sign(x, pkey, EVP_sha256());
        FILE* c = std::fopen(cert.c_str(), "wb");
        FILE* k = std::fopen(key.c_str(), "wb");
        if (c && k) ok = PEM_write_X509(c, x) == 1 && PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (c) std::fclose(c);
        if (k) std::fclose(k);
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
    ~TestCertificate() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST(HttpStall, HttpsTransfersDoNotReadTheCertificateBundleOnTheFrameThread) {
    TestCertificate certificate;
    if (!certificate.ok) GTEST_SKIP() << "OpenSSL could not make a test certificate";
    httplib::SSLServer server(certificate.cert.c_str(), certificate.key.c_str());
    if (!server.is_valid()) GTEST_SKIP() << "cpp-httplib was built without a working SSL server";
    std::atomic<int> answered{0};
    server.Get("/c", [&](const httplib::Request&, httplib::Response& res) {
        ++answered;
        res.set_content("<c/>", "text/xml");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(1ms);

    eng::CurlHttpService http(RemoteGame::quickSettings());
    hooks::markFrameThread();
    hooks::resetBundleCounts();
    double longest = 0;
    int onFrameThread = 0;
    for (int transfer = 0; transfer < 3; ++transfer) {
        bool over = false;
        std::string error;
        http.get("https://127.0.0.1:" + std::to_string(port) + "/c", [&](const eng::HttpResponse&) { over = true; },
                 [&](const std::string& e) {
                     over = true;
                     error = e;
                 });
        for (int i = 0; i < 3000 && !over; ++i) {
            auto start = std::chrono::steady_clock::now();
            http.poll();
            longest = std::max(longest,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(over);
        // Our certificate is not one the system trusts: the handshake is refused, as it must be.
        EXPECT_FALSE(error.empty());
        if (transfer == 0) onFrameThread = hooks::bundleOpensOnFrameThread();
    }
    server.stop();
    thread.join();
    std::printf("[ https ] longest poll %.1f ms; bundle read %d times on the frame thread, %d elsewhere\n", longest,
                hooks::bundleOpensOnFrameThread(), hooks::bundleOpensElsewhere());
    EXPECT_EQ(answered, 0) << "an untrusted server is never asked";
    if (hooks::bundleOpensOnFrameThread() + hooks::bundleOpensElsewhere() == 0)
        GTEST_SKIP() << "the certificate bundle was not seen being read (another TLS library?)";
    EXPECT_EQ(hooks::bundleOpensOnFrameThread(), 0)
        << "the frame thread read the certificate bundle (" << onFrameThread << " times in the first transfer)";
    EXPECT_EQ(hooks::bundleOpensElsewhere(), 1) << "the bundle is read once, whatever the number of transfers";
}

}  // namespace
