/*
 * Replaces getaddrinfo, fopen and fopen64 for the whole test program and forwards to the next
 * definition found by dlsym. One mutex guards the lookup state, with a condition variable to wake
 * held lookups; the file counters are atomics, since opens may come from different threads.
 */
#include "LookupHook.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace hooks {
namespace {
std::mutex m;
std::condition_variable cv;
bool released = false;
int held = 0;
int everHeld = 0;
// Until markFrameThread() is called this id matches no running thread, so each counted open goes
// to opensElsewhere.
std::atomic<std::thread::id> frameThread{};
std::atomic<int> opensOnFrame{0}, opensElsewhere{0};

bool endsWith(const char* s, const char* tail) {
    // The length test comes first, so s + a - b cannot point before the start of a short name.
    std::size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}

void noteOpen(const char* path) {
    if (!path || std::strncmp(path, "/etc/ssl/", 9) != 0) return;
    if (std::this_thread::get_id() == frameThread.load()) ++opensOnFrame;
    else ++opensElsewhere;
}
}  // namespace

int heldLookups() {
    std::lock_guard lock(m);
    return held;
}
int lookupsEverHeld() {
    std::lock_guard lock(m);
    return everHeld;
}
void release() {
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
}
void hold() {
    std::lock_guard lock(m);
    // Call this only once heldLookups() is 0: a lookup not yet awake would see the flag cleared
    // and go on waiting.
    released = false;
}
void markFrameThread() { frameThread = std::this_thread::get_id(); }
int bundleOpensOnFrameThread() { return opensOnFrame; }
int bundleOpensElsewhere() { return opensElsewhere; }
void resetBundleCounts() { opensOnFrame = opensElsewhere = 0; }

}  // namespace hooks

extern "C" {

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    using Fn = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && hooks::endsWith(node, hooks::kNeverAnswers)) {
        std::unique_lock lock(hooks::m);
        ++hooks::held;
        ++hooks::everHeld;
        // The wait gives up the mutex, so release() and the counters can run meanwhile. If
        // released is already set it returns at once, yet the lookup still counts in everHeld.
        hooks::cv.wait_for(lock, std::chrono::seconds(10), [] { return hooks::released; });
        --hooks::held;
        return EAI_AGAIN;
    }
    return real(node, service, hints, res);
}

FILE* fopen(const char* path, const char* mode) {
    using Fn = FILE* (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fopen"));
    hooks::noteOpen(path);
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    using Fn = FILE* (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fopen64"));
    hooks::noteOpen(path);
    return real(path, mode);
}

}  // extern "C"
