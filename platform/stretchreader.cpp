#include "stretchreader.h"

#include "processors.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "winapi.h"
#else
#include <sys/mman.h>
#endif

namespace rt {

namespace {

// The buffers of all stretches of a read in one piece of memory straight from the system, never
// filled with zeros first: each thread's first touch of its own buffers makes their pages, all
// threads at once, where separate allocations would be made one after the other.
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer(std::size_t size)
        : m_size(size)
    {
#ifdef _WIN32
        m_data = static_cast<char*>(
            VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
#endif
        if (!m_data)
            throw std::bad_alloc();
    }
    ~Buffer()
    {
        if (!m_data)
            return;
#ifdef _WIN32
        VirtualFree(m_data, 0, MEM_RELEASE);
#else
        ::munmap(m_data, m_size);
#endif
    }
    Buffer(Buffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    Buffer& operator=(Buffer&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        return *this;
    }
    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_data == nullptr; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

enum class SlotState : std::uint8_t { Free, Reading, Ready, Failed, Again };

struct Slot
{
    SlotState state = SlotState::Free;
    std::uint64_t index = 0;  // the stretch it holds
    char* bytes = nullptr;    // the slot's part of the read's buffers
    std::size_t size = 0;
    std::exception_ptr error;
};

// The buffers of the last read, kept for the next: the first touch of fresh pages costs more
// than reading a cached file into them. Only what one read on every processor uses is kept, so
// memory stays at what one read needs.
class BufferPool
{
public:
    Buffer take(std::size_t size)
    {
        const std::lock_guard lock(m_mutex);
        if (m_kept.size() >= size)
            return std::move(m_kept);
        return Buffer(size);
    }
    void giveBack(Buffer buffer)
    {
        const std::lock_guard lock(m_mutex);
        if (buffer.size() <= m_limit && buffer.size() >= m_kept.size())
            m_kept = std::move(buffer);
    }

private:
    std::mutex m_mutex;
    Buffer m_kept;
    const std::size_t m_limit = StretchReader::MostBytesPerThread * usableProcessors();
};

BufferPool& pool()
{
    // Never destroyed: threads of a read may still give their buffers back as the program ends.
    static BufferPool* const buffers = new BufferPool;
    return *buffers;
}

}  // namespace

struct StretchReader::Shared
{
    ReadAt read;
    Job job;
    std::uint64_t from = 0;
    std::uint64_t count = 0;  // stretches in the range
    std::uint64_t to = 0;
    std::uint64_t endAt = 0;  // where the bytes handed over end, once all are
    std::size_t stretchBytes = 0;
    std::size_t pieceBytes = 0;
    std::mutex mutex;
    std::condition_variable freed;    // the threads wait for a slot, or the end
    std::condition_variable arrived;  // the caller waits for the stretch it takes next
    std::vector<Slot> slots;
    Buffer buffers;  // every slot's
    std::uint64_t nextToRead = 0;
    std::uint64_t nextToTake = 0;
    // The slot of the stretch taken last, still the caller's; none: slots.size().
    std::size_t held = static_cast<std::size_t>(-1);
    bool stop = false;
    bool begun = false;  // all threads are made
    int running = 0;
};

namespace {

// Reads up to size bytes unless the file ends first.
std::size_t readFully(
    const StretchReader::ReadAt& read, std::uint64_t at, char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = read(at + got, buffer + got, size - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

}  // namespace

StretchReader::StretchReader(ReadAt read, Job job, std::uint64_t from, std::uint64_t to,
    unsigned threads, std::size_t stretchBytes, std::size_t pieceBytes)
    : m_shared(std::make_shared<Shared>())
{
    Shared& s = *m_shared;
    s.read = std::move(read);
    s.job = std::move(job);
    s.from = from;
    s.to = to > from ? to : from;
    s.endAt = s.to;
    s.stretchBytes = stretchBytes > 0 ? stretchBytes : 1;
    s.pieceBytes = pieceBytes > 0 && pieceBytes < s.stretchBytes ? pieceBytes : s.stretchBytes;
    s.count = (s.to - s.from + s.stretchBytes - 1) / s.stretchBytes;
    const unsigned n = threads > 0 ? threads : 1;
    s.slots.resize(std::size_t {BuffersPerThread} * n);
    if (s.count > 0) {
        s.buffers = pool().take(s.slots.size() * s.stretchBytes);
        for (std::size_t i = 0; i < s.slots.size(); ++i)
            s.slots[i].bytes = s.buffers.data() + i * s.stretchBytes;
    }
    // The threads begin once all are made: making a thread maps its stack, which would wait for
    // the page faults of the threads already filling fresh buffers. A thread that cannot be
    // started (a task or memory limit) leaves the read to those that were; with none, the
    // failure goes to the caller, which reads on without the split.
    const std::lock_guard lock(s.mutex);
    for (unsigned i = 0; i < n; ++i) {
        try {
            std::thread(run, m_shared).detach();
        } catch (const std::system_error&) {
            if (s.running == 0) {
                s.stop = true;
                throw;
            }
            break;
        }
        ++s.running;
    }
    s.begun = true;
    s.freed.notify_all();
}

StretchReader::~StretchReader()
{
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    s.stop = true;
    s.freed.notify_all();
    // Threads between reads go at once, and their buffers back to the pool for the next read;
    // one held in a read that blocks is not waited for.
    s.arrived.wait_for(lock, std::chrono::milliseconds(5), [&] { return s.running == 0; });
}

std::size_t StretchReader::buffers() const { return m_shared->slots.size(); }

void StretchReader::run(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    const auto claim = [&]() -> Slot* {
        for (Slot& slot : s.slots)
            if (slot.state == SlotState::Again)
                return &slot;
        if (s.nextToRead >= s.count)
            return nullptr;
        Slot& slot = s.slots[s.nextToRead % s.slots.size()];
        if (slot.state != SlotState::Free)
            return nullptr;
        slot.index = s.nextToRead++;
        return &slot;
    };
    for (;;) {
        Slot* slot = nullptr;
        s.freed.wait(lock, [&] { return s.stop || (s.begun && (slot = claim()) != nullptr); });
        if (s.stop)
            break;
        slot->state = SlotState::Reading;
        const std::uint64_t at = s.from + slot->index * s.stretchBytes;
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uint64_t>(s.stretchBytes, s.to - at));
        const std::size_t place = static_cast<std::size_t>(slot - s.slots.data());
        char* const bytes = slot->bytes;
        lock.unlock();
        std::size_t size = 0;
        std::exception_ptr error;
        try {
            for (std::size_t piece = 0; size < want; ++piece) {
                const std::size_t n = std::min(s.pieceBytes, want - size);
                const std::size_t got = readFully(s.read, at + size, bytes + size, n);
                s.job(place, piece, std::string_view(bytes + size, got));
                size += got;
                if (got < n)
                    break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot->size = size;
        slot->error = error;
        slot->state = error ? SlotState::Failed : SlotState::Ready;
        // Only the stretch the caller waits for wakes it.
        if (slot->index == s.nextToTake)
            s.arrived.notify_one();
        if (s.stop)
            break;
    }
    // The last thread out lets go of the file, outside the lock.
    if (--s.running == 0) {
        pool().giveBack(std::move(s.buffers));
        s.arrived.notify_all();
        const ReadAt done = std::exchange(s.read, nullptr);
        const Job doneJob = std::exchange(s.job, nullptr);
        lock.unlock();
    }
}

bool StretchReader::take(Stretch& out, double seconds)
{
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    if (s.held < s.slots.size()) {
        // The stretch handed over last is done with: its buffer takes a later one.
        s.slots[s.held].state = SlotState::Free;
        s.held = static_cast<std::size_t>(-1);
        s.freed.notify_one();
    }
    out = {};
    if (s.nextToTake >= s.count) {
        out.offset = s.endAt;
        return true;
    }
    Slot& slot = s.slots[s.nextToTake % s.slots.size()];
    const auto until = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    const auto arrived = [&] {
        return slot.index == s.nextToTake
            && (slot.state == SlotState::Ready || slot.state == SlotState::Failed);
    };
    if (!s.arrived.wait_until(lock, until, arrived))
        return false;
    if (slot.state == SlotState::Failed) {
        slot.state = SlotState::Again;
        s.freed.notify_one();
        std::rethrow_exception(std::exchange(slot.error, nullptr));
    }
    out.offset = s.from + s.nextToTake * s.stretchBytes;
    out.bytes = std::string_view(slot.bytes, slot.size);
    out.slot = s.nextToTake % s.slots.size();
    const std::size_t want
        = static_cast<std::size_t>(std::min<std::uint64_t>(s.stretchBytes, s.to - out.offset));
    s.held = out.slot;
    ++s.nextToTake;
    if (slot.size < want) {
        // Cut short: the file ended before the range did, and no stretch after it follows on.
        s.nextToTake = s.count;
        s.nextToRead = s.count;
        s.endAt = out.offset + slot.size;
    }
    return true;
}

}  // namespace rt
