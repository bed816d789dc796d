#pragma once

#include "monitor/scanfacts.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

// What the board knows of one slot when it explains it.
struct SlotView
{
    int slot = 0;           // 1 to 8
    bool assigned = false;  // false: the slot still has its start-up name and no log
    int entry = 0;          // the table entry its number box shows
    QString name;           // the slot's display name
    QString log;            // the slot's log path
    bool ticked = true;
    ScanFacts facts;
    std::int16_t timeout = 7;  // the freshness limit in minutes
    QDateTime now;             // the clock
    QLocale locale;            // the locale the freshness test reads timestamps in
};

struct SlotReport
{
    QString text;                  // plain text, one statement a line
    bool stampUnreadable = false;  // the last scan's timestamp could not be read
};

// Explains a slot: what it watches, its last scan, why its lamp shows its colour, why its
// number box is or is not marked, and its last failure. Judged at the end of the last scan.
SlotReport slotReport(const SlotView& view);

// The start of a log line as the board quotes it: about 120 characters, cut at a character.
QString quoteLine(const LineMark& mark);
