// doctors-house-net: the game's HTTP requests, made in a process of their own so that libcurl
// and its TLS libraries never load into the game, and what servers send is read here, not
// there. The game starts it at its first request (ProcessHttpService) and talks to it over
// its standard input and output (engine/backends/desktop/NetProtocol.h).
//
//   doctors-house-net --connect-ms N --total-ms N --max-body N --idle-ms N
//
// It ends when its standard input closes (the game ended, or went), on a damaged message, and
// by itself once it has had nothing to do for --idle-ms.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/backends/desktop/CurlHttpService.h"
#include "engine/backends/desktop/NetProtocol.h"
#include "engine/services/Trace.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace net = eng::net;

bool parseNumber(const char* text, long long& value) {
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= 0;
}

struct Helper {
    eng::CurlHttpService http;
    std::chrono::milliseconds idle;
    std::map<std::uint64_t, std::shared_ptr<eng::HttpRequest>> requests;
    std::uint64_t lastId = 0;
    std::string input;
    Clock::time_point lastActive = Clock::now();  // of a message read or written
    bool stop = false;
    int status = 0;

    Helper(eng::HttpSettings settings, std::chrono::milliseconds idleTime) : http(settings), idle(idleTime) {}

    // Writes a whole frame on standard output (a game that reads slowly holds the transfers
    // back, nothing more). A game that has gone ends the helper.
    void write(const std::string& frame) {
        lastActive = Clock::now();
        std::size_t done = 0;
        while (done < frame.size() && !stop) {
            ssize_t n = ::write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
            if (n > 0) done += std::size_t(n);
            else if (n < 0 && errno == EINTR) continue;
            else stop = true;  // EPIPE: the game is gone
        }
    }

    void damaged(const char* why) {
        eng::trace("net", "a damaged message from the game (", why, "); the helper ends");
        stop = true;
        status = 1;
    }

    void handle(const net::Frame& f) {
        lastActive = Clock::now();
        switch (f.kind) {
            case net::Get: {
                if (f.id <= lastId) return damaged("a request number that does not grow");
                lastId = f.id;
                std::uint64_t id = f.id;
                requests[id] = http.get(
                    std::string(f.payload),
                    [this, id](const eng::HttpResponse& r) {
                        requests.erase(id);
                        std::string frame;
                        std::int32_t status = r.status;
                        net::appendFrame(frame, net::Response, id, r.body, &status);
                        write(frame);
                    },
                    [this, id](const std::string& error) {
                        requests.erase(id);
                        std::string frame;
                        net::appendFrame(frame, net::Error, id,
                                         std::string_view(error).substr(0, net::kMaxErrorBytes));
                        write(frame);
                    });
                return;
            }
            case net::Cancel: {
                if (!f.payload.empty()) return damaged("a cancel with a payload");
                auto it = requests.find(f.id);
                if (it == requests.end()) return;  // it has been answered meanwhile
                it->second->cancel();
                requests.erase(it);
                return;
            }
            default:
                return damaged("an unknown kind");
        }
    }

    // Reads what the game has written, without waiting. Answers false at the end of the input.
    bool readInput() {
        char chunk[16 * 1024];
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return true;
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return false;
            }
            input.append(chunk, std::size_t(n));
            std::size_t start = 0;
            while (!stop) {
                net::Frame f;
                std::size_t used = 0;
                auto r = net::nextFrame(std::string_view(input).substr(start),
                                        net::kMinFrame + net::kMaxUrlBytes, f, used);
                if (r == net::Read::Incomplete) break;
                if (r == net::Read::Damaged) {
                    damaged("a frame of an impossible length");
                    break;
                }
                handle(f);
                start += used;
            }
            input.erase(0, start);
            if (stop) return true;
        }
    }

    int run() {
        while (!stop) {
            if (!readInput()) break;  // the game closed its end
            if (stop) break;
            http.poll();
            if (stop) break;
            if (!requests.empty() || http.pending() > 0) {
                http.wait(STDIN_FILENO, std::chrono::milliseconds(1000));
                continue;
            }
            auto left = std::chrono::ceil<std::chrono::milliseconds>(lastActive + idle - Clock::now());
            if (left.count() <= 0) {
                std::string frame;
                net::appendFrame(frame, net::Bye, lastId, {});
                write(frame);
                break;
            }
            http.wait(STDIN_FILENO, left);
        }
        return status;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A game that has gone shows as EPIPE on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    // The game traces every request that fails, with its error text: the client's own line for
    // it is left out here.
    eng::setTraceSink([](std::string_view line) {
        if (line.starts_with("[http] GET ")) return;
        std::fprintf(stderr, "%s: %.*s\n", net::kHelperName, int(line.size()), line.data());
    });
    eng::HttpSettings settings;
    long long idleMs = 5000;
    for (int i = 1; i < argc; i += 2) {
        long long v = 0;
        std::string_view name = argv[i];
        if (i + 1 >= argc || !parseNumber(argv[i + 1], v)) {
            eng::trace("net", "usage: ", net::kHelperName,
                       " --connect-ms N --total-ms N --max-body N --idle-ms N (started by the game)");
            return 2;
        }
        if (name == "--connect-ms") settings.connectTimeout = std::chrono::milliseconds(v);
        else if (name == "--total-ms") settings.totalTimeout = std::chrono::milliseconds(v);
        else if (name == "--max-body") settings.maxBodyBytes = std::size_t(v);
        else if (name == "--idle-ms") idleMs = v;
        else {
            eng::trace("net", "unknown option ", name);
            return 2;
        }
    }
    int status = 0;
    {
        Helper helper(settings, std::chrono::milliseconds(idleMs));
        status = helper.run();
    }
    // Threads of the HTTP client may still be loading libcurl or ending a name lookup: the
    // process ends without running the destructors of statics under them.
    std::fflush(stderr);
    _exit(status);
}
