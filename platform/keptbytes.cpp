#include "keptbytes.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rt {

namespace {

// As many as one plain read holds at once: the one searched, one waiting, one being read.
constexpr std::size_t MostKept = 3;
// A buffer larger than a read's chunk (a line's spill, say) is not worth holding on to.
constexpr std::size_t LargestKept = std::size_t {8} << 20;

struct Kept
{
    std::mutex mutex;
    std::vector<std::vector<char>> buffers;
};

Kept& kept()
{
    // Never destroyed: reading threads may still give buffers back as the program ends.
    static Kept* const buffers = new Kept;
    return *buffers;
}

}  // namespace

std::vector<char> takeKeptBytes(std::size_t size)
{
    std::vector<char> bytes;
    {
        Kept& k = kept();
        const std::lock_guard lock(k.mutex);
        const auto fits = std::find_if(k.buffers.begin(), k.buffers.end(),
            [&](const std::vector<char>& b) { return b.capacity() >= size; });
        if (fits != k.buffers.end()) {
            bytes = std::move(*fits);
            k.buffers.erase(fits);
        }
    }
    bytes.resize(size);
    return bytes;
}

void keepBytes(std::vector<char> bytes)
{
    if (bytes.capacity() == 0 || bytes.capacity() > LargestKept)
        return;
    Kept& k = kept();
    std::vector<char> dropped;  // freed outside the lock
    const std::lock_guard lock(k.mutex);
    if (k.buffers.size() < MostKept) {
        k.buffers.push_back(std::move(bytes));
        return;
    }
    const auto smallest = std::min_element(k.buffers.begin(), k.buffers.end(),
        [](const std::vector<char>& a, const std::vector<char>& b) {
            return a.capacity() < b.capacity();
        });
    if (smallest->capacity() < bytes.capacity())
        dropped = std::exchange(*smallest, std::move(bytes));
}

}  // namespace rt
