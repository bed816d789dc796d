#include "readahead.h"

#include "keptbytes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace rt {

namespace {

struct Chunk
{
    std::vector<char> bytes;
    std::size_t size = 0;
    std::exception_ptr error;
    bool confirmed = false;  // read after the reader had reached the end read before
};

// Chunks read ahead of the reader, besides the one it works on and the one being read.
constexpr std::size_t Depth = 1;
// A read that takes longer than this on a slow file asks for less the next time, down to a
// page, so that a slow but working file keeps delivering within every second and is never
// mistaken for one that hangs; a fast read asks for more again, up to the chunk size.
constexpr double SlowRead = 0.1;
constexpr double FastRead = 0.02;
constexpr std::size_t SmallestRead = 4 * 1024;

}  // namespace

struct ReadAhead::Shared
{
    ReadFunction read;
    ReadyFunction readReady;  // none: the thread reads everything, a chunk ahead
    std::size_t chunkSize;
    Clock clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> ready;
    std::vector<std::vector<char>> spare;
    bool stop = false;        // the reader has gone
    bool paused = false;      // a read failed: the next one waits until the reader asks again
    bool ended = false;       // the end of the file was read
    bool confirming = false;  // the reader reached that end: read once more
    bool reading = false;     // the thread is inside read(): the file is its own
    bool wanted = false;      // with readReady: the reader waits for the thread's next read
    bool begun = false;       // the thread has read once: the file is open and prepared

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        for (std::vector<char>& bytes : spare)
            keepBytes(std::move(bytes));
        for (Chunk& chunk : ready)
            keepBytes(std::move(chunk.bytes));
    }
};

ReadAhead::ReadAhead(ReadFunction read, std::size_t chunkSize, Clock clock, ReadyFunction readReady)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->read = std::move(read);
    m_shared->readReady = std::move(readReady);
    m_shared->clock = std::move(clock);
    m_shared->chunkSize = chunkSize > 0 ? chunkSize : 1;
    std::thread(run, m_shared).detach();
}

ReadAhead::~ReadAhead()
{
    // The thread lets go of what the read function holds (the open file) as soon as it wakes,
    // or once a read that blocks returns: a close may flush to a share that hangs, and must
    // not hold this thread.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->changed.notify_all();
}

void ReadAhead::run(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    // Small at first: how fast the file is is not known yet.
    std::size_t want = std::min(s.chunkSize, SmallestRead);
    std::unique_lock lock(s.mutex);
    // Closes the file here, outside the lock, once the reader has gone.
    const auto end = [&] {
        const ReadFunction done = std::exchange(s.read, nullptr);
        const ReadyFunction doneReady = std::exchange(s.readReady, nullptr);
        lock.unlock();
    };
    for (;;) {
        // With readReady, the thread reads only what the reader could not read itself.
        s.changed.wait(lock, [&] {
            return s.stop
                || (!s.paused && !s.ended && s.ready.size() < Depth
                    && (!s.readReady || s.wanted || s.confirming || !s.begun));
        });
        if (s.stop)
            return end();
        Chunk chunk;
        if (!s.spare.empty()) {
            chunk.bytes = std::move(s.spare.back());
            s.spare.pop_back();
        }
        const bool fresh = chunk.bytes.empty();
        s.reading = true;
        lock.unlock();
        try {
            if (fresh)
                chunk.bytes = takeKeptBytes(s.chunkSize);
            chunk.bytes.resize(s.chunkSize);
            const double started = s.clock();
            chunk.size = s.read(chunk.bytes.data(), want);
            const double took = s.clock() - started;
            if (took > SlowRead)
                want = std::max(std::min(SmallestRead, s.chunkSize), want / 2);
            else if (took < FastRead)
                want = std::min(s.chunkSize, want * 2);
        } catch (...) {
            chunk.error = std::current_exception();
        }
        lock.lock();
        s.reading = false;
        if (s.stop)
            return end();
        chunk.confirmed = s.confirming;
        s.confirming = false;
        s.wanted = false;
        s.begun = s.begun || !chunk.error;
        if (chunk.error)
            s.paused = true;
        else if (chunk.size == 0)
            s.ended = true;
        s.ready.push_back(std::move(chunk));
        s.changed.notify_all();
    }
}

bool ReadAhead::take(std::vector<char>& buffer, std::size_t& size, double seconds)
{
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    if (s.paused && s.ready.empty()) {
        // Asked again after a failure: the failed read is made again.
        s.paused = false;
        s.wanted = true;
        s.changed.notify_all();
    }
    if (takeReady(buffer, size))
        return true;
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    Chunk chunk;
    for (;;) {
        if (!s.changed.wait_until(lock, until, [&] { return !s.ready.empty(); }))
            return false;
        chunk = std::move(s.ready.front());
        s.ready.pop_front();
        if (chunk.error) {
            s.spare.push_back(std::move(chunk.bytes));
            std::rethrow_exception(chunk.error);
        }
        if (chunk.size > 0 || chunk.confirmed)
            break;
        // The end was read ahead of the reader; the file may have grown since. The end holds
        // only once a read made after the reader got there finds it too.
        s.spare.push_back(std::move(chunk.bytes));
        s.ended = false;
        s.confirming = true;
        s.changed.notify_all();
    }
    if (buffer.capacity() >= s.chunkSize && s.spare.size() < 2)
        s.spare.push_back(std::move(buffer));
    buffer = std::move(chunk.bytes);
    size = chunk.size;
    s.changed.notify_all();
    return true;
}

bool ReadAhead::takeReady(std::vector<char>& buffer, std::size_t& size)
{
    Shared& s = *m_shared;
    if (!s.readReady || !s.begun || s.wanted || s.reading || s.paused || s.ended || s.confirming
        || !s.ready.empty())
        return false;
    // The thread is idle and stays so while the lock is held: the file is the reader's alone.
    if (buffer.size() < s.chunkSize)
        buffer.resize(s.chunkSize);
    const std::size_t got = s.readReady(buffer.data(), s.chunkSize);
    if (got != NotReady && got != NeverReady) {
        // An end found now was found after this call asked.
        size = got;
        return true;
    }
    if (got == NeverReady)
        s.readReady = nullptr;
    s.wanted = true;
    s.changed.notify_all();
    return false;
}

}  // namespace rt
