#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string_view>

struct FileFacts;
struct ScanFacts;
namespace rt {
class RuntimeError;
}

// What the scan of one slot needs from whoever runs it: the window, or a program without one.
// Every call comes on the thread that runs the scan, never on its reading thread. A call may
// throw rt::RuntimeError where the scan retries the step that made it (showing a line, painting,
// testing a timestamp, pumping): the scan then reports the failure and makes the call again.
class ScanHost
{
public:
    virtual ~ScanHost() = default;

    // Shows a line of the log, as much of its start as a status box usefully shows.
    virtual void showLine(const QString& text) = 0;
    // Paints the slot for its status (0 green, 1 yellow, 2 red) and the freshness code dateTest
    // (1 marks the timestamp fresh). A lamp display that beeps on yellow and red beeps here:
    // the scan itself never beeps.
    virtual void paintStatus(std::int16_t status, std::int16_t dateTest) = 0;
    // The freshness code of a timestamp line: 2 not tested or dated before today, 1 fresh,
    // 0 stale, under the host's limit and clock.
    virtual std::int16_t testStamp(const QString& line) = 0;

    // Shows the report of a failure of the scan ("Opening Input File  Error ..."); the scan has
    // counted it already.
    virtual void reportFailure(const QString& report) = 0;
    // The failure itself, told just before its report: for a host that answers with its
    // number, description and file rather than with the report's text.
    virtual void reportError(const rt::RuntimeError&) { }
    // The failures of one scan passed the limit: ends the program, or throws to leave the scan.
    // It must not return.
    [[noreturn]] virtual void failureLimitPassed() = 0;
    // After a reported failure, before the failed step is made again: serves the host's events
    // once, then rests about a second without serving them. Not called for the failures of a
    // read that waits: the scan goes on waiting.
    virtual void pauseAfterFailure() = 0;
    // What the scan found out beyond the status changed: at each failure and at its end.
    virtual void factsChanged(const ScanFacts& facts) = 0;

    // Bytes of the log the scan searched, in file order, at their offset in the file read (whose
    // facts at the open are given): a rescan begins past the bytes read before, a whole read at
    // the start again. For a host that looks at what the log gained; bytes only compared to tell
    // an append from a rewrite are not told. Must not throw.
    virtual void bytesSearched(const FileFacts&, std::uint64_t, std::string_view) { }

    // Serves the host's pending events (a window's), then returns.
    virtual void pumpEvents() = 0;
    // Seconds on a clock that never jumps: the scan's pace and its waits are measured on it.
    virtual double monotonic() = 0;
    // Local wall-clock time, for the facts.
    virtual QDateTime now() = 0;
};
