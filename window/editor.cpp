#include "platform/bytetext.h"
#include "runtime/conversions.h"
#include "servertable/tablefile.h"
#include "services/services.h"
#include "vessik_lumbra.h"

#include <QDir>

#include <optional>
#include <utility>

namespace {

// Asks until the answer is one line that the system's code page can store: the table file
// keeps each name and path on a line of its own, so a line break (pasted text) would shift
// every later entry, and in that code page, so another character would be lost. Empty when
// cancelled.
std::optional<QString> askOneLine(
    const QString& prompt, const QString& title, const QString& defaultText, const QString& what)
{
    rt::Services& services = rt::services();
    QString suggestion = defaultText;
    for (;;) {
        const rt::InputAnswer answer = services.inputBox(prompt, title, suggestion);
        if (answer.cancelled)
            return std::nullopt;
        const bool oneLine
            = !answer.text.contains(QLatin1Char('\r')) && !answer.text.contains(QLatin1Char('\n'));
        const QString unstorable = oneLine ? rt::firstUnstorable(answer.text) : QString();
        if (oneLine && unstorable.isEmpty())
            return answer.text;
        if (!unstorable.isEmpty()) {
            services.messageBox(
                QStringLiteral("The %1 holds \"%2\" (U+%3), a character that the system's code "
                               "page cannot store. The server table file keeps each %1 in that "
                               "code page, so the character would be lost.\n\n"
                               "The box shows the %1 again: change it and confirm.")
                    .arg(what, unstorable,
                        QStringLiteral("%1")
                            .arg(unstorable.toUcs4().value(0), 4, 16, QLatin1Char('0'))
                            .toUpper()),
                title);
            suggestion = answer.text;
            continue;
        }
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

// Keeps a control disabled for its lifetime, then gives it back the state it had.
class DisabledMeanwhile
{
public:
    explicit DisabledMeanwhile(QWidget* control)
        : m_control(control)
        , m_enabled(control->isEnabled())
    {
        m_control->setEnabled(false);
    }
    ~DisabledMeanwhile() { m_control->setEnabled(m_enabled); }
    DisabledMeanwhile(const DisabledMeanwhile&) = delete;
    DisabledMeanwhile& operator=(const DisabledMeanwhile&) = delete;

private:
    QWidget* m_control;
    bool m_enabled;
};

// Asks until the answer is a limit: the minutes and the text answered. Empty when cancelled.
std::optional<std::pair<std::int16_t, QString>> askLimit(const QString& defaultText)
{
    rt::Services& services = rt::services();
    QString suggestion = defaultText;
    for (;;) {
        const rt::InputAnswer limit = services.inputBox(QStringLiteral("Scanner Timeout"),
            QStringLiteral("Scanner Timeout (Minutes)"), suggestion);
        if (limit.cancelled)
            return std::nullopt;
        try {
            return std::pair {rt::cint(limit.text), limit.text};
        } catch (const rt::RuntimeError&) {
            services.messageBox(
                QStringLiteral("\"%1\" is not a timeout. Enter a number of minutes from "
                               "-32768 to 32767; a fraction is rounded to a whole minute.")
                    .arg(limit.text),
                QStringLiteral("Scanner Timeout (Minutes)"));
            suggestion = limit.text;
        }
    }
}

}  // namespace

void Vessik_Lumbra_::browserMoved()
{
    m_browserName->setText(m_model.serverName(m_browserBar->value()));
    m_browserEntry->setText(rt::str(m_browserBar->value()));
}

void Vessik_Lumbra_::modifyClicked()
{
    rt::Services& services = rt::services();

    // Nothing changes until all three answers are in: Cancel in any box leaves the entry,
    // the limit and the file as they were.
    const int k = m_browserBar->value();
    // What the boxes offer: the entry as this program read it; after another program changed
    // it meanwhile, the entry as it is now with this operator's own changes.
    table::EntryTexts offered {m_model.serverName(k), m_model.logFile(m_browserBar->value())};
    table::EntryTexts suggested = offered;
    QString limitSuggestion = rt::str(m_model.limit());
    for (;;) {
        const std::optional<QString> name = askOneLine(QStringLiteral("Enter Server Name"),
            QStringLiteral("Server Name "), suggested.serverName, QStringLiteral("server name"));
        if (!name)
            return;
        const std::optional<QString> path = askOneLine(QStringLiteral("Enter Log File Name"),
            QStringLiteral("Log File Name (Full Path)"), suggested.logFile,
            QStringLiteral("log file path"));
        if (!path)
            return;
        const std::optional<std::pair<std::int16_t, QString>> limit = askLimit(limitSuggestion);
        if (!limit)
            return;

        table::EntrySave saved = table::EntrySave::Saved;
        try {
            // Another scanner may have saved the table since this one read it: the edit goes
            // into the file's table as it is now, and the table in memory becomes that table.
            // The save serves the window while another program holds the table: no second
            // Modify and no scan cycle may start inside it.
            const DisabledMeanwhile noModify(m_modify);
            const DisabledMeanwhile noStart(m_start);
            saved = m_model.saveEdit(k, offered, {*name, *path}, limit->first);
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
        if (saved == table::EntrySave::Saved)
            return;

        // The other program's edit is never overwritten unseen.
        const table::EntryTexts now {m_model.serverName(k), m_model.logFile(k)};
        services.messageBox(
            QStringLiteral("Entry %1 was changed by another program while you edited it, and "
                           "your edit was not saved. The server table now holds:\n\n"
                           "Server name: %2\nLog file: %3\n\n"
                           "The boxes ask again, offering the entry as it is now with your "
                           "own changes.")
                .arg(QString::number(k), now.serverName, now.logFile),
            QString());
        suggested.serverName = *name == offered.serverName ? now.serverName : *name;
        suggested.logFile = *path == offered.logFile ? now.logFile : *path;
        offered = now;
        limitSuggestion = limit->second;
    }
}
