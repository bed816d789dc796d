#pragma once

#include "checkoptions.h"
#include "checkresult.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QString>

#include <functional>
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

    // What the run has found and is doing, which timedOut() tells.
    struct Progress
    {
        QString server;
        QString log;
        QString step;
    };
    Progress progress() const;
    // Takes over the progress of a run made elsewhere (in another process).
    void setProgress(const Progress& progress);
    // Called on the run's thread each time progress() changes.
    void onProgress(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    // Sets the server and log from the options; false with the answer when the table fails.
    bool findLog(CheckResult& failed);
    // The run of --new: the lines appended since the last run, judged alone.
    CheckResult runNew(const QDateTime& now, const QElapsedTimer& clock);
    void setTarget(const QString& server, const QString& log);
    void setStep(const QString& step);

    CheckOptions m_options;
    QLocale m_locale;
    mutable std::mutex m_mutex;  // the target, read by timedOut()
    QString m_server;
    QString m_log;
    QString m_step;  // what the run is doing, for the answer when it hangs
    std::function<void()> m_changed;
};
