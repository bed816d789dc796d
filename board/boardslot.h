#pragma once

#include "monitor/scanfacts.h"
#include "runtime/palette.h"

#include <QString>

#include <cstdint>
#include <optional>

// The lamp a slot shows lit.
enum class SlotLamp { Dark, Green, Yellow, Red };

// What a paint of a slot left on its panel: the back colours of its name box, its three lamps
// and its number box.
struct SlotPaint
{
    rt::Colour name = 0;
    rt::Colour redLamp = 0;
    rt::Colour yellowLamp = 0;
    rt::Colour greenLamp = 0;
    rt::Colour number = 0;
};

// One of the board's eight slots: the copy of the table entry it watches, whether it is
// ticked, the status of its log and what its scans found out.
struct BoardSlot
{
    QString name;  // the display name: the start-up name until an entry is assigned
    QString log;   // the log path; empty until an entry is assigned
    // The entry the number box shows as text, empty until the slot's first assignment (the
    // number box then keeps its design digit).
    QString entryText;
    bool ticked = true;
    std::int16_t status = 0;  // 0 green, 1 yellow, 2 red
    std::int16_t fileNo = 0;  // the file number its log is open under during a scan
    bool busy = false;        // its log is being scanned now
    // The colours of its last paint; none before start-up has painted it.
    std::optional<SlotPaint> paint;
    ScanFacts facts;
    int failures = 0;  // failures counted in its last scan
};
