#pragma once

#include <QString>

#include <array>

// The table entries the slots take at start, as the command line lists them.
struct AssignList
{
    // Slot n's entry at index n - 1; 0 leaves the slot as start-up left it.
    std::array<int, 8> entry {};
    // Why the list was refused; empty when it is sound.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads a list such as "3,7,12": up to eight table entry numbers 1 to 40, slot 1 first,
// separated by commas, blanks around a number allowed. 0 or an empty place leaves its slot;
// an empty list leaves them all. Anything else is refused with a message that names the place.
AssignList parseAssignList(const QString& text);
