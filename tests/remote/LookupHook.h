#pragma once
// Hooks of this test program into the C library, to make two moments of the network happen on
// demand:
//   - a name lookup that never answers: any host ending in kNeverAnswers is held inside
//     getaddrinfo until release() (or a cap of ten seconds), and then fails; nothing is sent to
//     any resolver;
//   - who reads the certificate bundle: every fopen of a file under /etc/ssl/ is counted, with
//     whether it ran on the thread that called markFrameThread().
#include <thread>

namespace hooks {

inline constexpr const char* kNeverAnswers = ".never-answers.invalid";

// Lookups held right now, and held in all since the program started.
int heldLookups();
int lookupsEverHeld();
// Lets every held lookup fail now, and the ones that come later at once until hold() is called.
void release();
void hold();

void markFrameThread();
int bundleOpensOnFrameThread();
int bundleOpensElsewhere();
void resetBundleCounts();

}  // namespace hooks
