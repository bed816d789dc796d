#include "opendocument.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace rt {

namespace {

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

}  // namespace

QString openWithDesktop(QWidget*, const QString& path)
{
    if (!desktopOpensWebPages())
        return QStringLiteral("no program is set to open .htm files (xdg-mime query default "
                              "text/html names none, and no web browser was found)");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return QStringLiteral("no program to open it was found (xdg-open, of xdg-utils, "
                              "found none for .htm files)");
    return {};
}

}  // namespace rt
