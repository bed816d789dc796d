#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

// Reads a file on a thread of its own, one chunk ahead of its reader, and hands the chunks
// over in order. A read that blocks holds only that thread: the reader asks with a time limit
// and can serve its window meanwhile. Memory stays at a few chunks whatever the file's size.
// Given a read that never waits, the reader reads itself what the system holds ready, and the
// thread reads only what would wait: bytes that one processor reads and another searches cross
// between their caches, far more slowly when the two do not share one.
class ReadAhead
{
public:
    // Reads up to max bytes into a buffer; 0 at the end. May throw; may block.
    using ReadFunction = std::function<std::size_t(char* buffer, std::size_t max)>;
    // Reads on from the same position without waiting: the bytes read, 0 at the end, NotReady
    // when the read would wait (the thread then reads), NeverReady when the file cannot be read
    // so (the thread then reads everything, a chunk ahead). Never throws.
    using ReadyFunction = std::function<std::size_t(char* buffer, std::size_t max)>;
    static constexpr std::size_t NotReady = static_cast<std::size_t>(-1);
    static constexpr std::size_t NeverReady = static_cast<std::size_t>(-2);

    // Seconds on a clock that the thread may read; it times the reads.
    using Clock = std::function<double()>;

    // Starts the thread, which begins reading at once. readReady, when given, is asked only
    // after the thread's first read, on the reader's thread while the thread does not read; the
    // thread lets go of it as of the read function.
    ReadAhead(ReadFunction read, std::size_t chunkSize, Clock clock, ReadyFunction readReady = {});
    // Never waits for the thread, which lets go of the read function (and so closes the file)
    // on its own: at once between reads, or once a read that still blocks returns; the program
    // may end meanwhile.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits up to the given real time for the next chunk. On true, buffer holds it (size bytes
    // of chunkSize; size 0 at the end of the file) and the buffer given back is reused. On
    // false, no chunk came in time; ask again. The end is told only after a read made
    // since this call asked, so bytes appended while the reader was behind are read too. A failed
    // read throws here, once; the next take() has the read made again where it failed, so no byte
    // is lost or repeated.
    bool take(std::vector<char>& buffer, std::size_t& size, double seconds);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    // Reads the next bytes on the caller's thread when the system holds them ready; else has
    // the thread read them. Called with the lock held.
    bool takeReady(std::vector<char>& buffer, std::size_t& size);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace rt
