#include "apartwork.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

struct Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> messages;
    bool ended = false;
};

class QueueReports final : public ApartReports
{
public:
    explicit QueueReports(std::shared_ptr<Queue> queue)
        : m_queue(std::move(queue))
    {
    }
    void send(const QByteArray& message) override
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->messages.push_back(message);
        m_queue->changed.notify_all();
    }

private:
    std::shared_ptr<Queue> m_queue;
};

}  // namespace

bool runApart(std::chrono::milliseconds limit, const std::function<void(ApartReports&)>& work,
    const std::function<bool(const QByteArray&)>& received)
{
    const Clock::time_point until = Clock::now() + limit;
    auto queue = std::make_shared<Queue>();
    // Left running: nothing waits for it, and it ends with the program.
    std::thread([queue, work] {
        QueueReports reports(queue);
        try {
            work(reports);
        } catch (...) {
        }
        const std::lock_guard lock(queue->mutex);
        queue->ended = true;
        queue->changed.notify_all();
    }).detach();
    for (;;) {
        std::unique_lock lock(queue->mutex);
        queue->changed.wait_until(
            lock, until, [&] { return !queue->messages.empty() || queue->ended; });
        if (queue->messages.empty())
            return false;
        const QByteArray message = queue->messages.front();
        queue->messages.pop_front();
        lock.unlock();
        if (received(message))
            return true;
    }
}

}  // namespace rt
