#pragma once

#include "checkresult.h"
#include "newlinesscan.h"
#include "thresholdrange.h"

#include <QString>

// What the counts of new "#1" and "#2" lines are judged against: -w for the "#1" lines (WARNING
// when their count lies outside the range), -c for the "#2" lines (CRITICAL likewise); both "0"
// unless given, so that any new marker raises its state.
struct NewThresholds
{
    ThresholdRange warning = *ThresholdRange::parse(QStringLiteral("0"));
    ThresholdRange critical = *ThresholdRange::parse(QStringLiteral("0"));
};

// The answer for a count of new lines: the state the thresholds give, the counts and the last
// marker seen with when, a rotation's or rewrite's effect, the counts as performance data, and
// with verbose the lines that raised it and how the count began. A baseline run is OK and says
// it judged nothing. stateFile names the state in the text of an unusable one.
CheckResult judgeNewLines(const QString& server, const QString& log, const NewLinesScan& scan,
    const NewThresholds& thresholds, bool verbose, const QString& stateFile = {});
