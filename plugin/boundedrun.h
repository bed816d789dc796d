#pragma once

#include "checkresult.h"
#include "checkrun.h"

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <optional>

// The check run apart from the program (see rt::runApart()), so that the answer and the end of
// the program both come within the time limit whatever a read does: a read that hangs holds
// only the run's own process, whose output is not the program's.
struct BoundedAnswer
{
    CheckResult result;
    bool late = false;  // the limit passed: result is the run's timedOut()
};
BoundedAnswer runWithinLimit(CheckRun& run, const QDateTime& now, std::chrono::milliseconds limit);

// The messages between the run and the program that waits for it.
QByteArray progressMessage(const CheckRun::Progress& progress);
QByteArray answerMessage(const CheckResult& result);
// Sets progress or answer from a message, whichever it holds; false for a broken one.
bool readMessage(const QByteArray& message, std::optional<CheckRun::Progress>& progress,
    std::optional<CheckResult>& answer);
