// The services of a program without a window (the monitoring check), in place of services.cpp:
// the clock and pauses as the desktop has them, no event pump beyond Qt Core's, and no boxes,
// since there is nobody to answer them. Links Qt Core only.
#include "services.h"
#include "textfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rt {

namespace {

class CoreServices final : public Services
{
public:
    CoreServices() { m_clock.start(); }

    QDateTime now() override { return QDateTime::currentDateTime(); }
    double monotonic() override { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }
    void sleep(double seconds) override
    {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    void pumpEvents() override { QCoreApplication::processEvents(); }
    void pumpEventsFor(double seconds) override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(seconds * 1000));
    }
    // Questions are declined and messages go to standard error.
    InputAnswer inputBox(const QString&, const QString&, const QString&) override
    {
        return {QString(), true};
    }
    void messageBox(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    void beep() override { }
    void openDocument(QWidget*, const QString&) override { }
    [[noreturn]] void end(int exitStatus) override
    {
        closeAll();
        std::fflush(nullptr);
        std::_Exit(exitStatus);
    }

private:
    QElapsedTimer m_clock;
};

Services* g_installed = nullptr;

}  // namespace

Services& services()
{
    static CoreServices core;
    return g_installed ? *g_installed : core;
}

void setServices(Services* replacement) { g_installed = replacement; }

QString programTitle() { return QStringLiteral("Vessik Lumbra"); }

}  // namespace rt
