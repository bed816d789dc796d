#include "desktopservices.h"

#include "inputdialog.h"
#include "platform/textfiles.h"
#include "programend.h"
#include "services/plainservices.h"

#ifdef _WIN32
#include "shellexecute_win.h"
#endif

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

#ifndef _WIN32
// Whether a program is there for xdg-open to open a web page with: the desktop's default for
// text/html, or one of the browsers it falls back to. Where xdg-mime itself is missing or does
// not answer within two seconds, the desktop is trusted to have its own way.
bool desktopOpensWebPages()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return true;
    QProcess query;
    query.start(
        mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return true;
    }
    if (!query.readAllStandardOutput().trimmed().isEmpty())
        return true;
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    for (const char* browser : {"x-www-browser", "www-browser", "firefox", "firefox-esr",
             "chromium", "google-chrome", "epiphany", "konqueror", "lynx", "w3m"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty())
            return true;
    return false;
}
#endif

class DesktopServices final : public PlainServices
{
public:
    InputAnswer inputBox(
        const QString& prompt, const QString& title, const QString& defaultText) override
    {
        const std::unique_ptr<QInputDialog> dialog
            = makeInputDialog(QApplication::activeWindow(), prompt, titleOr(title), defaultText);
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

    QString openDocument([[maybe_unused]] QWidget* owner, const QString& path) override
    {
        // A missing document is told plainly, rather than by whatever dialog the desktop has.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return QStringLiteral("the file does not exist");
#ifdef _WIN32
        // The shell takes the path with backslashes, on behalf of the owner's window.
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        return shellFailure(shellExecuteOpen(
            owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file.c_str()));
#else
        if (!desktopOpensWebPages())
            return QStringLiteral("no program is set to open .htm files (xdg-mime query default "
                                  "text/html names none, and no web browser was found)");
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return QStringLiteral("no program to open it was found (xdg-open, of xdg-utils, "
                                  "found none for .htm files)");
        return {};
#endif
    }

    [[noreturn]] void end(int exitStatus) override
    {
        struct Steps final : EndSteps
        {
            void closeFiles() override { closeAll(); }
            [[noreturn]] void leave(int status) override
            {
                std::fflush(nullptr);
                std::_Exit(status);
            }
        } steps;
        endProgram(exitStatus, steps);
    }

private:
    // Why the shell could not open a document, from its error number; empty for 0.
    [[maybe_unused]] static QString shellFailure(int error)
    {
        switch (error) {
        case 0:
            return {};
        case 2:
        case 3:
            return QStringLiteral("the file was not found");
        case 5:
            return QStringLiteral("access to it was denied");
        case 31:
            return QStringLiteral("no program is associated with .htm files");
        default:
            return QStringLiteral("the shell could not open it (error %1)").arg(error);
        }
    }

    static QString titleOr(const QString& title)
    {
        return title.isEmpty() ? programTitle() : title;
    }
};

}  // namespace

void useDesktopServices()
{
    static DesktopServices desktop;
    setProgramServices(desktop);
}

}  // namespace rt
