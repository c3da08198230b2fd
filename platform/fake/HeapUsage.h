#pragma once
#include <cstddef>

namespace platform::fake {

// Bytes the C heap holds now, for tests that watch for growth; under the address sanitizer
// its allocator keeps the count.
std::size_t HeapInUse();

}  // namespace platform::fake
