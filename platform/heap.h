#pragma once

#include <cstddef>

namespace rt {

// Keeps freed blocks of up to maxBytes in the process's heap for the next allocation, instead
// of handing each back to the system at once: a service that allocates and frees the same
// large read buffers for every scan of many logs then takes no fresh pages, and no page faults,
// for each one. No effect where the C library has no such setting.
void keepFreedBlocks(std::size_t maxBytes);

}  // namespace rt
