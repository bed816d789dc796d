/*
 * Answers the program's service calls with modal Qt boxes over the active window, the desktop's
 * beep and its document opener, and ends the process on request. A box given an empty title shows
 * programTitle() instead. useDesktopServices() installs the one instance; the boxes need the
 * QApplication to exist by the time they are called.
 */
#include "desktopservices.h"

#include "inputdialog.h"
#include "opendocument.h"
#include "platform/textfiles.h"
#include "programend.h"
#include "services/plainservices.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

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
        // The flag tells a dismissed box from an accepted empty answer: both carry an empty text,
        // but only the dismissed one returns true.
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

    QString openDocument(QWidget* owner, const QString& path) override
    {
        // A missing document is told plainly, rather than by whatever dialog the desktop has.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return QStringLiteral("the file does not exist");
        return openWithDesktop(owner, path);
    }

    [[noreturn]] void end(int exitStatus) override
    {
        struct Steps final : EndSteps
        {
            void closeFiles() override { closeAll(); }
            [[noreturn]] void leave(int status) override
            {
                // _Exit() runs no destructors or exit handlers and need not write out buffered
                // streams, so every open C output stream is flushed first.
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
    // Static, so that the object outlasts this call; calling again installs the same one.
    static DesktopServices desktop;
    setProgramServices(desktop);
}

}  // namespace rt
