/*
 * Answers the program's requests for input, messages, a beep, documents and its own end with real
 * windows and the desktop. A PlainServices subclass overrides these calls, and one shared instance
 * of it is handed to setProgramServices(). The boxes run modally through exec(), so a caller gets
 * the user's answer as the return value, and they take the active window as parent.
 */
#include "desktopservices.h"

#include "inputdialog.h"
#include "plainservices.h"
#include "programend.h"
#include "textfiles.h"

#ifdef _WIN32
#include "shellexecute_win.h"
#endif

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

class DesktopServices final : public PlainServices
{
public:
    InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override
    {
        const std::unique_ptr<QInputDialog> dialog
            = makeInputDialog(QApplication::activeWindow(), prompt, titleOr(title), defaultText);
        // Cancelling gives an empty text with true, accepting an emptied box gives an empty text
        // with false, so the flag tells the two apart.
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
        // Without an owner the shell gets a null window; otherwise winId() creates the native
        // window if the widget has none yet.
        shellExecuteOpen(owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file.c_str());
#else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
    }

    [[noreturn]] void end(int exitStatus) override
    {
        struct Steps final : EndSteps
        {
            void closeFiles() override { closeAll(); }
            [[noreturn]] void leave(int status) override
            {
                // _Exit() runs no destructors or atexit handlers and need not write out stdio
                // buffers, so they are flushed first.
                std::fflush(nullptr);
                std::_Exit(status);
            }
        } steps;
        endProgram(exitStatus, steps);
    }

private:
    static QString titleOr(const QString& title)
    {
        return title.isEmpty() ? programTitle() : title;
    }
};

}  // namespace

void useDesktopServices()
{
    // Static, so the object outlives this call; calling again installs the same one.
    static DesktopServices desktop;
    setProgramServices(desktop);
}

}  // namespace rt
