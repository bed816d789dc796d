#pragma once

#include "checkoptions.h"
#include "checkresult.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <mutex>

// One run of the check: finds the log (its path, or the table entry), reads the saved state,
// scans, saves the state again and judges. Its answer for a run that passed its time limit can
// be asked from another thread while the run hangs.
class CheckRun
{
public:
    explicit CheckRun(CheckOptions options, QLocale locale = QLocale());

    // The whole check against the clock reading now.
    CheckResult run(const QDateTime& now);
    // The answer when the time limit passed before run() ended.
    CheckResult timedOut() const;

private:
    // Sets the server and log from the options; false with the answer when the table fails.
    bool findLog(CheckResult& failed);
    void setTarget(const QString& server, const QString& log);

    CheckOptions m_options;
    QLocale m_locale;
    mutable std::mutex m_mutex;  // the target, read by timedOut()
    QString m_server;
    QString m_log;
    QString m_step;  // what the run is doing, for the answer when it hangs
};
