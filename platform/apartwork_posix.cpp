#include "apartwork.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;
// No message of the work is larger: a longer length is a broken channel.
constexpr std::uint32_t MaxMessageBytes = std::uint32_t {16} << 20;

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Exactly size bytes before until; false at the end of the channel, on failure or at until.
bool readAll(int fd, char* data, std::size_t size, Clock::time_point until)
{
    while (size > 0) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Each message as its length in four bytes, least significant first, and its bytes.
class PipeReports final : public ApartReports
{
public:
    explicit PipeReports(int fd)
        : m_fd(fd)
    {
    }
    void send(const QByteArray& message) override
    {
        const auto size = static_cast<std::uint32_t>(message.size());
        const char head[4] = {char(size & 0xff), char((size >> 8) & 0xff),
            char((size >> 16) & 0xff), char((size >> 24) & 0xff)};
        if (m_fd >= 0 && !(writeAll(m_fd, head, 4) && writeAll(m_fd, message.constData(), size)))
            m_fd = -1;
    }

private:
    int m_fd;
};

// The child's side: no output of the program's, no end by a closed channel.
[[noreturn]] void runChild(int channel, const std::function<void(ApartReports&)>& work)
{
    // Without /dev/null (a bare chroot) the engine's pipe is closed all the same: it must not
    // wait for this process.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        if (null < 0 || ::dup2(null, fd) < 0)
            ::close(fd);
    if (null > 2)
        ::close(null);
    ::signal(SIGPIPE, SIG_IGN);
    PipeReports reports(channel);
    try {
        work(reports);
    } catch (...) {
    }
    // The parent's objects are not this process's to destroy.
    ::_exit(0);
}

// Reads messages until received takes its last, the channel ends or until passes.
bool receive(
    int channel, Clock::time_point until, const std::function<bool(const QByteArray&)>& received)
{
    for (;;) {
        unsigned char head[4];
        if (!readAll(channel, reinterpret_cast<char*>(head), 4, until))
            return false;
        const std::uint32_t size
            = head[0] | (head[1] << 8) | (head[2] << 16) | (std::uint32_t(head[3]) << 24);
        if (size > MaxMessageBytes)
            return false;
        QByteArray message(static_cast<qsizetype>(size), '\0');
        if (!readAll(channel, message.data(), size, until))
            return false;
        if (received(message))
            return true;
    }
}

// Where no child can be had (no process or descriptor left): the work in this process, its
// messages handed on as they come; only the limit cannot hold then.
class DirectReports final : public ApartReports
{
public:
    explicit DirectReports(const std::function<bool(const QByteArray&)>& received)
        : m_received(received)
    {
    }
    void send(const QByteArray& message) override
    {
        if (!m_last)
            m_last = m_received(message);
    }
    bool last() const { return m_last; }

private:
    const std::function<bool(const QByteArray&)>& m_received;
    bool m_last = false;
};

bool runHere(const std::function<void(ApartReports&)>& work,
    const std::function<bool(const QByteArray&)>& received)
{
    DirectReports reports(received);
    try {
        work(reports);
    } catch (...) {
    }
    return reports.last();
}

// A child that has ended, or is killed now, is reaped where it ends at once; one that hangs
// where even a kill must wait is left to the system once this program ends.
void stopChild(pid_t child)
{
    ::kill(child, SIGKILL);
    for (int i = 0; i < 20; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool runApart(std::chrono::milliseconds limit, const std::function<void(ApartReports&)>& work,
    const std::function<bool(const QByteArray&)>& received)
{
    const Clock::time_point until = Clock::now() + limit;
    int channel[2];
    if (::pipe(channel) != 0)
        return runHere(work, received);
    ::fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(channel[1], F_SETFD, FD_CLOEXEC);
    // Output still buffered would be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        runChild(channel[1], work);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return runHere(work, received);
    }
    const bool answered = receive(channel[0], until, received);
    ::close(channel[0]);
    stopChild(child);
    return answered;
}

}  // namespace rt
