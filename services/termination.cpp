/*
 * Turns a caught request into a call of the end function from the event loop, held back while
 * saves run. The notifier on the wake handle calls endIfAsked(), which moves the status from
 * endsignals into g_pending and ends only while g_saves is 0. The last save to finish posts
 * another try through g_guard.
 */
#include "termination.h"

#include "endsignals.h"
#include "services.h"

#include <QTimer>

#ifdef _WIN32
#include "platform/winapi.h"
// after the Windows API, whose HANDLE it takes
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace rt {

namespace {

int g_saves = 0;
int g_pending = 0;  // the exit status a request asked for while a save ran

struct Guard
{
    std::function<void(int)> end;
#ifdef _WIN32
    std::unique_ptr<QWinEventNotifier> notifier;
#else
    std::unique_ptr<QSocketNotifier> notifier;
#endif

    void endIfAsked()
    {
        // Taken even during a save, since this also clears the wake, which would otherwise keep
        // the notifier firing.
        if (const int status = endsignals::take())
            g_pending = status;
        if (g_pending == 0 || g_saves > 0)
            return;  // a save in progress ends first, then asks again
        const int status = g_pending;
        g_pending = 0;
        end(status);
    }
};

Guard* g_guard = nullptr;

}  // namespace

struct EndOnSignals::Private : Guard
{
};

EndOnSignals::EndOnSignals(std::function<void(int status)> end)
    : d(std::make_unique<Private>())
{
    d->end = end ? std::move(end) : [](int status) { services().end(status); };
    if (!endsignals::install())
        return;
    g_guard = d.get();
    Guard* p = d.get();
#ifdef _WIN32
    d->notifier
        = std::make_unique<QWinEventNotifier>(reinterpret_cast<HANDLE>(endsignals::wakeHandle()));
    QObject::connect(d->notifier.get(), &QWinEventNotifier::activated, [p] { p->endIfAsked(); });
#else
    d->notifier = std::make_unique<QSocketNotifier>(
        static_cast<qintptr>(endsignals::wakeHandle()), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [p] { p->endIfAsked(); });
#endif
}

EndOnSignals::~EndOnSignals()
{
    if (g_guard == d.get()) {
        endsignals::uninstall();
        g_guard = nullptr;
        // Drops a request not yet carried out, so that a later guard does not start with it.
        endsignals::take();
        g_pending = 0;
    }
}

SaveInProgress::SaveInProgress() { ++g_saves; }

SaveInProgress::~SaveInProgress()
{
    // Of two nested saves only the outer one posts. The guard is looked up when the timer fires,
    // as it may be gone by then.
    if (--g_saves == 0 && g_pending != 0)
        QTimer::singleShot(0, [] {
            if (g_guard)
                g_guard->endIfAsked();
        });
}

}  // namespace rt
