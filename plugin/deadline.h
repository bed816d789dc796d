#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A time limit for work that may hang where nothing can interrupt it (a read from a file
// server that went away): when the limit passes before the work claims its end, expire runs on
// a thread of its own; a program answers there and ends. Exactly one of the two wins.
class Deadline
{
public:
    Deadline(std::chrono::milliseconds limit, std::function<void()> expire);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // The work is done: true when it came first, so the caller may answer; false when expire has
    // already started and answers instead.
    bool claim();

private:
    enum State : int { Waiting, Claimed, Expired };
    std::atomic<int> m_state {Waiting};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_expire;
    std::thread m_thread;
};
