#include "heap.h"

#include <algorithm>
#include <climits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace rt {

void keepFreedBlocks(std::size_t maxBytes)
{
#ifdef __GLIBC__
    // Blocks below the threshold come from the heap, and the heap's top is given back only
    // past the trim threshold; glibc takes no threshold above 32 MiB.
    const auto threshold = static_cast<int>(std::min<std::size_t>(maxBytes, 32u << 20));
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * maxBytes, INT_MAX)));
#else
    (void)maxBytes;
#endif
}

}  // namespace rt
