#pragma once

#include <QString>

class BoardModel;

// Gives the board the operator's choices for a whole shift as the command line names them: the
// evening end ("HH:MM" or "never"), the timestamps read ("locale", "iso" or "any") and whether
// failing logs are skipped. Returns an empty text when the board took them, else why they are
// refused; a refused choice changes nothing.
QString takeShiftChoices(
    BoardModel& board, const QString& until, const QString& stamps, bool skipFailing);
