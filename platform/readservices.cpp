/*
 * Gives reading code its default wait, clock and file opener, and lets one process-wide pointer
 * put another object in their place; null selects the built-in one.
 */
#include "readservices.h"

#include "inputfile.h"

#include <atomic>
#include <chrono>

namespace rt {

namespace {

std::atomic<ReadServices*> g_installed {nullptr};

}  // namespace

bool ReadServices::waitFor(double seconds, const std::function<bool(double seconds)>& wait)
{
    return wait(seconds);
}

std::function<double()> ReadServices::threadClock()
{
    // Captures nothing, so it works after this object is gone.
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

std::function<std::unique_ptr<InputFile>(const QString& path)> ReadServices::inputOpener()
{
    return [](const QString& path) { return std::make_unique<InputFile>(path); };
}

ReadServices& readServices()
{
    static ReadServices plain;
    ReadServices* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : plain;
}

void setReadServices(ReadServices* replacement)
{
    // Pairs with the acquire load: a thread that sees the pointer also sees the object's
    // construction.
    g_installed.store(replacement, std::memory_order_release);
}

}  // namespace rt
