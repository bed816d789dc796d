#include "services.h"

#include "inputdialog.h"
#include "textfiles.h"

#ifdef _WIN32
#include "shellexecute_win.h"
#endif

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace rt {

namespace {

class DesktopServices final : public Services
{
public:
    DesktopServices() { m_clock.start(); }

    QDateTime now() override { return QDateTime::currentDateTime(); }
    double monotonic() override { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }

    void sleep(double seconds) override
    {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

    void pumpEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    void pumpEventsFor(double seconds) override
    {
        pumpEvents();
        const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 2.0e9));
        if (ms <= 0)
            return;
        // A nested loop rests between events instead of spinning, and wakes for each one.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override
    {
        const std::unique_ptr<QInputDialog> dialog = makeInputDialog(
            QApplication::activeWindow(), prompt, titleOr(title), defaultText);
        if (dialog->exec() != QDialog::Accepted)
            return {QString(), true};
        return {dialog->textValue(), false};
    }

    void messageBox(const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::NoIcon, titleOr(title), text, QMessageBox::Ok,
            QApplication::activeWindow());
        box.exec();
    }

    bool question(const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Question, titleOr(title), text,
            QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        // Closing the box, or Escape, counts as No.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    void beep() override { QApplication::beep(); }

    void openDocument([[maybe_unused]] QWidget* owner, const QString& path) override
    {
        // A missing document shows nothing, rather than whatever dialog the desktop has.
        if (!QFileInfo::exists(path))
            return;
#ifdef _WIN32
        // The shell takes the path with backslashes, on behalf of the owner's window.
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        shellExecuteOpen(owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file.c_str());
#else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
    }

    [[noreturn]] void end(int exitStatus) override
    {
        closeAll();
        std::fflush(nullptr);
        std::_Exit(exitStatus);
    }

private:
    static QString titleOr(const QString& title)
    {
        return title.isEmpty() ? programTitle() : title;
    }

    QElapsedTimer m_clock;
};

Services* g_installed = nullptr;

}  // namespace

Services& services()
{
    static DesktopServices desktop;
    return g_installed ? *g_installed : desktop;
}

void setServices(Services* replacement) { g_installed = replacement; }

QString programTitle() { return QStringLiteral("Vessik Lumbra"); }

}  // namespace rt
