#pragma once

// Which of the board's commands the operator may use now.
struct BoardCommands
{
    bool start = true;
    bool stop = false;
    bool modify = true;
    bool slotBars = true;  // the eight slots' scroll bars: assignment

    // The commands one change sets, as a mask.
    enum Which { Start = 1, Stop = 2, Modify = 4, SlotBars = 8 };
};
