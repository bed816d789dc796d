/*
 * Steers and counts file work through one global device that installs itself as the file layer's
 * hooks. The functions at the end arm countdowns in it, and the hooks count them down until the
 * picked call fails, blocks or runs a callback. Read and open counters are atomic because several
 * threads may reach them, while a blocked thread sleeps on a condition variable until
 * releaseHeldRead().
 */
#include "filefaults.h"

#include "platform/filehooks.h"
#include "runtime/error.h"

#include <QStringEncoder>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

namespace rt::testing {

namespace {

// Counts a call down to the one the test picked; true for that one.
bool reached(std::atomic<int>& countdown)
{
    // A failed exchange reloads n, and a successful one leaves it at the value before the
    // decrement. Armed with 3, three calls see 3, 2 and 1, and the third is the picked one; the
    // counter then rests at 0, which means off. Threads that race each take a different value, so
    // just one of them gets the 1.
    int n = countdown.load();
    while (n > 0 && !countdown.compare_exchange_weak(n, n - 1)) { }
    return n == 1;
}

class FaultDevice final : public FileHooks
{
public:
    FaultDevice() { setFileHooks(this); }
    ~FaultDevice() override { setFileHooks(nullptr); }

    void beforeOpen(const QString&) override
    {
        if (reached(holdOpenAt))
            hold();
    }
    void inputOpened() override { ++open; }
    void inputClosed() override { --open; }
    void beforeRead(const QString& path) override
    {
        // The hold comes first, so a read picked for both waits for its release and then fails.
        if (reached(holdAt))
            hold();
        if (reached(failAt))
            raise(DeviceIoError, path);
    }
    // Holds only while a picked read is still to come: the countdown is back at 0 once that read
    // has begun.
    bool readSteered() override { return failAt.load() > 0 || holdAt.load() > 0; }
    void bytesRead(std::size_t got) override { bytes += got; }
    void readerWaits(bool waiting) override { waiting ? ++waitingReaders : --waitingReaders; }
    bool writeFails(const QString&) override
    {
        // Only the thread that writes the files (the test's) asks, so plain counters do.
        if (callAfter > 0 && --callAfter == 0 && call)
            call();
        // The callback above has already run, so it can arm a failure for this very line:
        // failWriteAfter(1) called there makes this write fail.
        if (failMemoryAfter > 0 && --failMemoryAfter == 0)
            throw std::bad_alloc();
        return failAfter > 0 && --failAfter == 0;
    }
    QByteArray codePage() override
    {
        const std::lock_guard lock(mutex);
        return codePageName;
    }

    // Waits until the test releases it.
    void hold()
    {
        std::unique_lock lock(mutex);
        // Cleared under the lock, so a release given before this hold does not count for it. The
        // wait gives up the mutex while it sleeps, which lets releaseAll() take it, and checks
        // release again after a spurious wakeup.
        release = false;
        held = true;
        released.wait(lock, [&] { return release; });
    }

    void releaseAll()
    {
        const std::lock_guard lock(mutex);
        release = true;
        held = false;
        // A held open and a held read may be waiting at the same time, so all are woken.
        released.notify_all();
    }

    std::atomic<int> failAt {0};
    std::atomic<int> holdAt {0};
    std::atomic<int> holdOpenAt {0};
    // Atomic because readHeld() polls it without taking the mutex.
    std::atomic<bool> held {false};
    std::atomic<std::uint64_t> bytes {0};
    std::atomic<int> open {0};
    std::atomic<int> waitingReaders {0};
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;

    int failAfter = 0;
    int failMemoryAfter = 0;
    int callAfter = 0;
    std::function<void()> call;
    QByteArray codePageName;  // guarded by mutex: reading threads decode too
};

// In force from before main(), so that every open and every byte is counted.
FaultDevice g_device;

}  // namespace

void failReadAt(int reads) { g_device.failAt = reads > 0 ? reads : 0; }

void holdReadAt(int reads) { g_device.holdAt = reads > 0 ? reads : 0; }

void holdOpenAt(int opens) { g_device.holdOpenAt = opens > 0 ? opens : 0; }

void releaseHeldRead() { g_device.releaseAll(); }

bool readHeld() { return g_device.held; }

std::uint64_t bytesRead() { return g_device.bytes; }

int openFiles() { return g_device.open; }

int waitingReaders() { return g_device.waitingReaders; }

void failWriteAfter(int writes) { g_device.failAfter = writes > 0 ? writes : 0; }

void failMemoryAfter(int writes) { g_device.failMemoryAfter = writes > 0 ? writes : 0; }

void callAtWrite(int writes, std::function<void()> call)
{
    g_device.callAfter = writes > 0 ? writes : 0;
    g_device.call = std::move(call);
}

bool useCodePage(const QByteArray& name)
{
    if (!name.isEmpty() && !QStringEncoder(name.constData()).isValid())
        return false;
    const std::lock_guard lock(g_device.mutex);
    g_device.codePageName = name;
    return true;
}

}  // namespace rt::testing
