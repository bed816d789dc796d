#pragma once

#include <cstddef>
#include <vector>

namespace rt {

// The byte buffers of a finished read, kept for the next one: the first touch of fresh pages
// costs more than reading a cached file into them, and the heap may hand a large freed block
// back to the system and take fresh pages for the next, at its own choosing.

// A buffer of size bytes: a kept one if one is large enough, its contents left as they were.
std::vector<char> takeKeptBytes(std::size_t size);
// Keeps the buffer for the next taker; only a few are kept, the largest, each within a bound.
void keepBytes(std::vector<char> bytes);

}  // namespace rt
