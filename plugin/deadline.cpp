/*
 * Runs expire on a second thread unless claim() comes first; one compare-exchange away from
 * Waiting decides between them.
 */
#include "deadline.h"

Deadline::Deadline(std::chrono::milliseconds limit, std::function<void()> expire)
    : m_expire(std::move(expire))
{
    m_thread = std::thread([this, until = std::chrono::steady_clock::now() + limit] {
        std::unique_lock lock(m_mutex);
        m_wake.wait_until(lock, until, [this] { return m_state.load() != Waiting; });
        int waiting = Waiting;
        if (m_state.compare_exchange_strong(waiting, Expired)) {
            lock.unlock();
            m_expire();
        }
    });
}

Deadline::~Deadline()
{
    claim();
    m_thread.join();
}

bool Deadline::claim()
{
    int waiting = Waiting;
    bool first = false;
    {
        // Under the mutex, so the change cannot slip between the waiter's test and its sleep and
        // lose the wake-up.
        const std::lock_guard lock(m_mutex);
        first = m_state.compare_exchange_strong(waiting, Claimed);
    }
    m_wake.notify_all();
    // A failed exchange leaves the state found in waiting, so a repeated claim is still true.
    return first || waiting == Claimed;
}
