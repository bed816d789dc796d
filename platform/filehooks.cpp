#include "filehooks.h"

#include <atomic>

namespace rt {

namespace {

// The program's own: every open, read and write goes through as the system answers it.
class PlainFiles final : public FileHooks
{
public:
    void beforeOpen(const QString&) override { }
    void inputOpened() override { }
    void inputClosed() override { }
    void beforeRead(const QString&) override { }
    bool readSteered() override { return false; }
    void bytesRead(std::size_t) override { }
    void readerWaits(bool) override { }
    bool writeFails(const QString&) override { return false; }
    QByteArray codePage() override { return {}; }
};

std::atomic<FileHooks*> g_hooks {nullptr};

}  // namespace

FileHooks& fileHooks()
{
    FileHooks* hooks = g_hooks.load(std::memory_order_acquire);
    static PlainFiles plain;
    return hooks ? *hooks : plain;
}

void setFileHooks(FileHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }

}  // namespace rt
