#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The states of a monitoring plugin, numbered as its exit status.
enum class CheckStatus : int { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// The performance data of a scan.
struct CheckFigures
{
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;  // the log's size
    double scanSeconds = 0;
    std::uint64_t bytesRead = 0;  // what this run read of it
};

// One answer of the check.
struct CheckResult
{
    CheckStatus status = CheckStatus::Unknown;
    QString text;                         // what follows "<STATUS> - "
    std::optional<CheckFigures> figures;  // none when no scan ended
    // Performance data before the figures' ("label=value;warn;crit;min" each).
    QStringList perfData {};
    // The long answer: lines after the first, each kept to one line.
    QStringList details {};
};

// The exit status of the program for an answer.
int exitStatus(CheckStatus status);
// "OK", "WARNING", "CRITICAL", "UNKNOWN".
QString statusWord(CheckStatus status);

// The one line the plugin prints, as the Monitoring Plugins guidelines ask:
// "VESSIK_LUMBRA <STATUS> - <text> | lines=<n> bytes=<n>B scan=<n>ms read=<n>B", ended by a
// line feed. The text is kept to one line and holds no "|", which would start the data. The
// long answer's lines follow it, one line each.
QString outputLine(const CheckResult& result);
