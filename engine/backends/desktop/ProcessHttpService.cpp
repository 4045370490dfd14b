#include "engine/backends/desktop/ProcessHttpService.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/backends/desktop/NetProtocol.h"
#include "engine/services/Trace.h"

extern char** environ;

namespace eng {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A pipe end moved above the standard streams (a program started with one of them closed
// would be handed it by pipe2), close-on-exec like every descriptor of ours.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

bool makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    fds[0] = aboveStandardStreams(fds[0]);
    fds[1] = aboveStandardStreams(fds[1]);
    if (fds[0] >= 0 && fds[1] >= 0) return true;
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    return false;
}

// write() that raises no SIGPIPE in this process: the signal is blocked for the call, and one
// the call raised is taken before it is unblocked. A SIGPIPE that was already pending for
// another reason is left alone.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly, previous, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        timespec now{};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

std::string describeExit(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

}  // namespace

std::string ProcessHttpService::helperBesideProgram() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return net::kHelperName;  // not found: the failure is traced at the first request
    return (exe.parent_path() / net::kHelperName).string();
}

ProcessHttpService::ProcessHttpService(HttpSettings settings, Options options)
    : settings_(settings), options_(std::move(options)) {
    helperPath_ = options_.helper.empty() ? helperBesideProgram() : options_.helper;
}

ProcessHttpService::~ProcessHttpService() {
    for (auto& [id, e] : requests_) e.request->cancel();  // releases what the callbacks hold
    for (auto& f : failed_) f.first->cancel();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);  // its outcomes are wanted no more
        exited_.push_back(pid_);
        pid_ = 0;
    }
    closeFd(toHelper_);
    closeFd(fromHelper_);
    reap();
    if (!exited_.empty()) {
        // The exit of a killed process takes a moment: a thread of its own waits for it.
        std::thread([pids = exited_] {
            for (pid_t p : pids) {
                int status = 0;
                while (::waitpid(p, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }).detach();
    }
}

void ProcessHttpService::reap() {
    std::erase_if(exited_, [](pid_t p) {
        int status = 0;
        pid_t r = ::waitpid(p, &status, WNOHANG);
        return r == p || (r < 0 && errno == ECHILD);
    });
}

bool ProcessHttpService::startHelper() {
    int in[2], out[2];  // the helper's standard input and output
    if (!makePipe(in)) {
        endHelper(std::string("no pipe for the network helper: ") + std::strerror(errno), false);
        return false;
    }
    if (!makePipe(out)) {
        const int error = errno;
        ::close(in[0]);
        ::close(in[1]);
        endHelper(std::string("no pipe for the network helper: ") + std::strerror(error), false);
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Whatever else this process has open, with or without close-on-exec, stays out of it.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
#endif
    // The helper starts with no signal blocked and every signal as by default, whatever the
    // thread that starts it has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> args = {helperPath_,
                                     "--connect-ms", std::to_string(settings_.connectTimeout.count()),
                                     "--total-ms", std::to_string(settings_.totalTimeout.count()),
                                     "--max-body", std::to_string(settings_.maxBodyBytes),
                                     "--idle-ms", std::to_string(options_.helperIdle.count())};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, helperPath_.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        endHelper("the network helper " + helperPath_ + " could not be started: " + std::strerror(rc), false);
        return false;
    }
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    toHelper_ = in[1];
    fromHelper_ = out[0];
    output_.clear();
    input_.clear();
    answered_ = false;
    return true;
}

// Every request not yet with the running helper goes to it, starting one when none runs.
void ProcessHttpService::sendUnsent() {
    bool any = false;
    for (auto& [id, e] : requests_) any = any || !e.sent;
    if (!any) return;
    if (pid_ <= 0 && std::chrono::steady_clock::now() < nextStart_) return;  // a later poll starts it
    if (pid_ <= 0 && !startHelper()) return;
    for (auto& [id, e] : requests_) {
        if (e.sent) continue;
        net::appendFrame(output_, net::Get, id, e.request->url());
        e.sent = true;
    }
    flush();
}

void ProcessHttpService::flush() {
    while (!output_.empty() && toHelper_ >= 0) {
        ssize_t n = writeWithoutSigpipe(toHelper_, output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;  // the pipe is full: the next poll writes the rest
        } else {
            // The helper has closed its input: it is leaving. What it says last (its goodbye,
            // or nothing when it crashed) is read by poll().
            output_.clear();
            closeFd(toHelper_);
        }
    }
}

void ProcessHttpService::endHelper(const std::string& why, bool kill, std::uint64_t resendAfter) {
    bool wasRunning = pid_ > 0 || fromHelper_ >= 0;
    if (pid_ > 0) {
        if (kill) ::kill(pid_, SIGKILL);
        exited_.push_back(pid_);
        pid_ = 0;
    }
    // A helper that leaves before answering anything is not started again at once.
    if (wasRunning && !answered_) {
        ++quickEnds_;
        auto wait = std::min<std::chrono::milliseconds>(kFirstBackoff * (1 << std::min(quickEnds_ - 1, 10)), kMaxBackoff);
        nextStart_ = std::chrono::steady_clock::now() + wait;
        if (quickEnds_ >= kMaxQuickEnds) {
            trace("http", "the network helper ended ", quickEnds_, " times in a row without answering; its requests fail");
            resendAfter = UINT64_MAX;
            quickEnds_ = 0;
        } else {
            trace("http", "the network helper ended without answering; the next one starts in ", wait.count(), " ms");
        }
    } else if (wasRunning) {
        quickEnds_ = 0;
    }
    closeFd(toHelper_);
    closeFd(fromHelper_);
    output_.clear();
    input_.clear();
    reap();
    for (auto it = requests_.begin(); it != requests_.end();) {
        Entry& e = it->second;
        if (e.sent && it->first > resendAfter) {
            e.sent = false;  // never read by the helper that left
            trace("http", "the network helper left before reading GET ", e.request->url(), "; the next one makes it");
            ++it;
        } else if (e.sent || resendAfter == UINT64_MAX) {
            if (!e.request->cancelled()) failed_.emplace_back(e.request, why);
            it = requests_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<HttpRequest> ProcessHttpService::get(const std::string& url, HttpCompletion onComplete,
                                                     HttpFailure onError) {
    auto request = std::make_shared<BasicHttpRequest>(url, std::move(onComplete), std::move(onError));
    if (!isHttpUrl(url)) {
        failed_.emplace_back(request, kRefusedScheme);
        return request;
    }
    if (url.size() > net::kMaxUrlBytes) {
        failed_.emplace_back(request, "refused: the address is longer than " + std::to_string(net::kMaxUrlBytes) +
                                          " bytes");
        return request;
    }
    requests_[nextId_++] = Entry{request, false};
    sendUnsent();
    return request;
}

void ProcessHttpService::readHelper(std::vector<std::pair<std::shared_ptr<BasicHttpRequest>, HttpResponse>>& done) {
    // The longest frame the helper may send: a body at the cap, with its status.
    const std::size_t maxFrame = net::kMinFrame + 4 + std::max(settings_.maxBodyBytes, net::kMaxErrorBytes);
    char chunk[64 * 1024];
    // What is left waits in the pipe for the next poll.
    for (std::size_t taken = 0; fromHelper_ >= 0 && taken < kMaxReadPerPoll;) {
        ssize_t n = ::read(fromHelper_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            // The helper has gone without a goodbye: whatever it held is lost.
            std::string why = "the network helper ended";
            int status = 0;
            pid_t pid = pid_;
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                why += " (" + describeExit(status) + ")";
                pid_ = 0;
            }
            endHelper(why, false);
            return;
        }
        input_.append(chunk, std::size_t(n));
        taken += std::size_t(n);
        std::size_t start = 0;
        for (;;) {
            net::Frame f;
            std::size_t used = 0;
            auto r = net::nextFrame(std::string_view(input_).substr(start), maxFrame, f, used);
            if (r == net::Read::Incomplete) break;
            bool damaged = r == net::Read::Damaged;
            if (!damaged) {
                start += used;
                if (f.kind == net::Bye && f.payload.empty()) {
                    endHelper("the network helper left with the request unanswered", false, f.id);
                    return;
                }
                auto it = requests_.find(f.id);
                if (f.kind == net::Response || f.kind == net::Error) answered_ = true;
                if (f.kind == net::Response && f.payload.size() >= 4) {
                    if (it == requests_.end()) continue;  // cancelled meanwhile
                    HttpResponse response;
                    std::int32_t status = 0;
                    std::memcpy(&status, f.payload.data(), 4);
                    response.status = status;
                    response.body.assign(f.payload.substr(4));
                    done.emplace_back(it->second.request, std::move(response));
                    requests_.erase(it);
                } else if (f.kind == net::Error) {
                    if (it == requests_.end()) continue;
                    failed_.emplace_back(it->second.request, std::string(f.payload));
                    requests_.erase(it);
                } else {
                    damaged = true;
                }
            }
            if (damaged) {
                trace("http", "the network helper sent a damaged message; it is stopped");
                endHelper("the network helper sent a damaged message", true);
                return;
            }
        }
        input_.erase(0, start);
    }
}

void ProcessHttpService::poll() {
    if (polling_) {
        trace("http", "poll() called from inside an HTTP callback; ignored");
        return;
    }
    polling_ = true;
    reap();
    // Cancelled requests go now; the helper is told, and what it may still send is dropped.
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (!it->second.request->cancelled()) {
            ++it;
            continue;
        }
        if (it->second.sent && toHelper_ >= 0) net::appendFrame(output_, net::Cancel, it->first, {});
        it = requests_.erase(it);
    }
    flush();
    std::vector<std::pair<std::shared_ptr<BasicHttpRequest>, HttpResponse>> done;
    readHelper(done);
    sendUnsent();  // those a helper left without reading, to the next one

    // Delivered last, from lists of our own: a callback may start or cancel requests freely.
    std::vector<Failed> failed = std::move(failed_);
    failed_.clear();
    for (auto& [request, why] : failed) {
        if (request->done()) continue;  // cancelled meanwhile
        trace("http", "GET ", request->url(), " failed: ", why);
        request->fail(why);
    }
    for (auto& [request, response] : done) request->complete(response);  // nothing if cancelled
    polling_ = false;
}

}  // namespace eng
