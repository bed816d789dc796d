#pragma once

// A scan host for tests of one slot's scan without a window, and a slot's fields as a window
// holds them.

#include "monitor/scanfacts.h"
#include "monitor/scanhost.h"
#include "monitor/slotscan.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <vector>

// What a host is asked for, in order; its clock moves only when it serves or pauses.
struct FakeScanHost final : ScanHost
{
    struct LimitPassed
    {
    };

    void showLine(const QString& text) override { shown.push_back(text); }
    void paintStatus(std::int16_t status, std::int16_t dateTest) override
    {
        paints.push_back(status);
        paintedDateTest = dateTest;
    }
    std::int16_t testStamp(const QString& line) override
    {
        tested.push_back(line);
        return stampCode;
    }
    void reportFailure(const QString& report) override { reports.push_back(report); }
    [[noreturn]] void failureLimitPassed() override { throw LimitPassed {}; }
    void pauseAfterFailure() override
    {
        ++pauses;
        clock += 1.0;
        if (onPause)
            onPause(pauses);
    }
    void factsChanged(const ScanFacts& facts) override { lastFacts = facts; }
    void pumpEvents() override
    {
        ++pumps;
        clock += 0.001;
    }
    double monotonic() override { return clock; }
    QDateTime now() override { return QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)); }

    std::vector<QString> shown;
    std::vector<std::int16_t> paints;
    std::int16_t paintedDateTest = -1;
    std::vector<QString> tested;
    std::int16_t stampCode = 1;
    std::vector<QString> reports;
    int pauses = 0;
    int pumps = 0;
    double clock = 100.0;
    std::function<void(int)> onPause;
    ScanFacts lastFacts;
};

// The fields of one slot as a window holds them.
struct SlotFields
{
    std::int16_t status = 0;
    std::int16_t fileNo = 0;
    std::int16_t checkNext = 0;
    std::int16_t dateTest = 0;
    std::int16_t errCount = 0;
    std::int16_t maxErrors = 300;
    QString path;
    std::int16_t timeout = 7;

    ScanFields view()
    {
        return {status, fileNo, checkNext, dateTest, errCount, maxErrors, path, timeout};
    }
};
