#pragma once

#include "checkresult.h"
#include "logscan.h"
#include "monitor/stamprule.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The answer for a scan: the lamp as the status, the server and the line that raised it with
// its number, and for red the verdict on the "#2" stamp when the freshness test ran, judged
// against now and the limit in minutes as the board judges its number box.
CheckResult judgeScan(const QString& server, const LogScanResult& scan, const QDateTime& now,
    int freshMinutes, const QLocale& locale = QLocale(), StampRule stamps = StampRule::Locale);
