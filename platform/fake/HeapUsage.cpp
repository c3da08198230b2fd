#include "platform/fake/HeapUsage.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count (its heap is not malloc's); g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform::fake {

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // The CRT has no running total: the blocks in use are summed by a walk of the heap.
    std::size_t bytes = 0;
    _HEAPINFO info{};
    while (_heapwalk(&info) == _HEAPOK)
        if (info._useflag == _USEDENTRY) bytes += info._size;
    return bytes;
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace platform::fake
