#pragma once

#include "board/boardslot.h"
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
    // What the slot shows now: the lit lamp, and whether the number box carries the mark.
    using Lamp = SlotLamp;
    Lamp lamp = Lamp::Dark;
    bool numberRed = false;
    ScanFacts facts;
    std::int16_t timeout = 7;  // the freshness limit in minutes now
    QDateTime now;             // the clock
    QLocale locale;            // the locale the freshness test reads timestamps in
};

struct SlotReport
{
    QString text;                  // plain text, one statement a line
    bool stampUnreadable = false;  // the last scan's timestamp could not be read
    bool failing = false;          // the slot's log cannot be read now
};

// Explains a slot: what it watches, whether its log cannot be read now, its last scan, why its
// lamps and its number box show what they show, and its last failure. A timestamp is judged at
// the end of the last scan, with the limit that scan used.
SlotReport slotReport(const SlotView& view);

// The start of a log line as the board quotes it: about 120 characters, cut at a character.
QString quoteLine(const LineMark& mark);
