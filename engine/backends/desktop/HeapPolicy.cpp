#include "engine/backends/desktop/HeapPolicy.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

void settleHeapPolicy() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    // Setting it also stops glibc from moving it, or the trim threshold, on its own.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace eng
