#include "runtime/conversions.h"
#include "runtime/services.h"
#include "servertable/tablefile.h"
#include "vessik_lumbra.h"

#include <QDir>

#include <optional>

namespace {

// Asks until the answer is one line: the table file keeps each name and path on a line of its
// own, so a line break (pasted text) would shift every later entry. Empty when cancelled.
std::optional<QString> askOneLine(
    const QString& prompt, const QString& title, const QString& defaultText, const QString& what)
{
    rt::Services& services = rt::services();
    QString suggestion = defaultText;
    for (;;) {
        const rt::InputAnswer answer = services.inputBox(prompt, title, suggestion);
        if (answer.cancelled)
            return std::nullopt;
        if (!answer.text.contains(QLatin1Char('\r')) && !answer.text.contains(QLatin1Char('\n')))
            return answer.text;
        services.messageBox(
            QStringLiteral("The %1 holds a line break, perhaps from pasted text. Each %1 is one "
                           "line of the server table file, so it may not hold one.\n\n"
                           "The box shows it again without the line break: check it and confirm.")
                .arg(what),
            title);
        suggestion = answer.text;
        suggestion.remove(QLatin1Char('\r'));
        suggestion.remove(QLatin1Char('\n'));
    }
}

}  // namespace

void Vessik_Lumbra_::VScroll9_Change()
{
    Text17->setText(sServerName(VScroll9->value()));
    Text18->setText(rt::str(VScroll9->value()));
}

void Vessik_Lumbra_::Command1_Click()
{
    rt::Services& services = rt::services();

    // Nothing changes until all three answers are in: Cancel in any box leaves the entry,
    // the limit and the file as they were.
    const int k = VScroll9->value();
    const std::optional<QString> name = askOneLine(QStringLiteral("Enter Server Name"),
        QStringLiteral("Server Name "), sServerName(k), QStringLiteral("server name"));
    if (!name)
        return;
    const std::optional<QString> path = askOneLine(QStringLiteral("Enter Log File Name"),
        QStringLiteral("Log File Name (Full Path)"), sLogFile(VScroll9->value()),
        QStringLiteral("log file path"));
    if (!path)
        return;

    std::int16_t timeout = 0;
    QString suggestion = rt::str(nTimeout);
    for (;;) {
        const rt::InputAnswer limit = services.inputBox(QStringLiteral("Scanner Timeout"),
            QStringLiteral("Scanner Timeout (Minutes)"), suggestion);
        if (limit.cancelled)
            return;
        try {
            timeout = rt::cint(limit.text);
            break;
        } catch (const rt::RuntimeError&) {
            services.messageBox(
                QStringLiteral("\"%1\" is not a timeout. Enter a number of minutes from "
                               "-32768 to 32767; a fraction is rounded to a whole minute.")
                    .arg(limit.text),
                QStringLiteral("Scanner Timeout (Minutes)"));
            suggestion = limit.text;
        }
    }

    try {
        // Another scanner may have saved the table since this one read it: the edit goes into
        // the file's table as it is now, and the table in memory becomes that table.
        table::saveEntry(tableFilePath(), k, *name, *path, sServerName, sLogFile);
    } catch (const rt::RuntimeError& error) {
        // The file and the table in memory are as they were.
        // Named here too: not every failure carries the file it concerns.
        services.messageBox(
            QStringLiteral("The server table could not be saved to %1:\n%2\n\n"
                           "Nothing was changed.")
                .arg(QDir::toNativeSeparators(tableFilePath()), error.description()),
            QString());
        return;
    }
    nTimeout = timeout;
}
