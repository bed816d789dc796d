/*
 * Reads a real file at a rate kept on the fake clock and lets a test hold its close. install()
 * makes the fake services open such files; each read fetches its bytes at once, then blocks in
 * delay() until a pump or fake wait calls tick() with a late enough time. A file's destructor goes
 * through closing(), which can wait for releaseClose(). One mutex guards the private state, and
 * one condition variable wakes both kinds of waiter.
 */
#include "sharefile.h"

#include "fakeservices.h"
#include "filefaults.h"

#include <algorithm>
#include <chrono>

namespace {

// However slow the share, a test never waits this long in real time for it.
constexpr auto Patience = std::chrono::seconds(3);

}  // namespace

void Share::install(FakeServices& fake)
{
    // The hooks hold weak pointers, so they don't keep the share alive. shared_from_this() needs a
    // shared_ptr to own the share already.
    std::weak_ptr<Share> self = shared_from_this();
    fake.opener
        = [self, clock = fake.threadMono](const QString& path) -> std::unique_ptr<rt::InputFile> {
        return std::make_unique<ShareFile>(path, self.lock(), clock);
    };
    fake.waitIsFake = [self] {
        const auto share = self.lock();
        return rt::testing::readHeld() || (share && share->waitingOnClock());
    };
    const auto ticked = [self, &fake, before = fake.onPump] {
        if (const auto share = self.lock())
            share->tick(fake.mono);
        if (before)
            before();
    };
    fake.onPump = ticked;
    fake.onWait = [self, &fake] {
        if (const auto share = self.lock())
            share->tick(fake.mono);
    };
}

void Share::tick(double now)
{
    const std::lock_guard lock(m_mutex);
    if (m_pending && now >= m_due) {
        m_pending = false;
        m_changed.notify_all();
    }
}

bool Share::waitingOnClock() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending;
}

void Share::delay(double now, std::size_t got)
{
    if (bytesPerSecond <= 0 || got == 0)
        return;
    std::unique_lock lock(m_mutex);
    // 500 bytes at 1000 a second, read at 10.0, are due at 10.5.
    m_due = now + static_cast<double>(got) / bytesPerSecond;
    m_pending = true;
    // Waiting gives up the mutex, so tick() can get in. When Patience runs out the read goes on,
    // and m_starved records it.
    if (!m_changed.wait_for(lock, Patience, [&] { return !m_pending; })) {
        m_starved = true;
        m_pending = false;
    }
}

void Share::closing()
{
    std::unique_lock lock(m_mutex);
    m_closeStarted = true;
    m_closedOn = std::this_thread::get_id();
    m_closingThreads.insert(m_closedOn);
    ++m_closesStarted;
    // Counted before the wait below: a second close that comes while one is held raises the
    // maximum to 2.
    m_mostClosing = std::max(m_mostClosing, ++m_closingNow);
    m_changed.notify_all();
    if (holdClose)
        m_changed.wait_for(lock, Patience, [&] { return m_closeReleased; });
    --m_closingNow;
    ++m_closesReturned;
    m_closed = true;
}

void Share::releaseClose()
{
    const std::lock_guard lock(m_mutex);
    m_closeReleased = true;
    m_changed.notify_all();
}

bool Share::closeStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_closeStarted;
}

bool Share::closed() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

std::thread::id Share::closedOn() const
{
    const std::lock_guard lock(m_mutex);
    return m_closedOn;
}

int Share::closesStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_closesStarted;
}

int Share::closesReturned() const
{
    const std::lock_guard lock(m_mutex);
    return m_closesReturned;
}

int Share::closingThreads() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_closingThreads.size());
}

int Share::mostClosingAtOnce() const
{
    const std::lock_guard lock(m_mutex);
    return m_mostClosing;
}

bool Share::starved() const
{
    const std::lock_guard lock(m_mutex);
    return m_starved;
}

ShareFile::ShareFile(
    const QString& path, std::shared_ptr<Share> share, std::shared_ptr<std::atomic<double>> clock)
    : rt::InputFile(path)
    , m_share(std::move(share))
    , m_clock(std::move(clock))
{
}

ShareFile::~ShareFile()
{
    // Runs before the base class's destructor, so the real file object outlasts a held close.
    if (m_share)
        m_share->closing();
}

std::size_t ShareFile::read(char* buffer, std::size_t max)
{
    const std::size_t got = rt::InputFile::read(buffer, max);
    if (m_share) {
        m_share->delay(m_clock->load(), got);
        if (m_share->afterRead)
            m_share->afterRead(got);
    }
    return got;
}
