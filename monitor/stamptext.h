#pragma once

#include <QString>

// The timestamp text of a line: from position 2 up to one character past the last "M" found
// at positions 18 to 22; empty when none of them holds "M".
QString timestampText(const QString& line);
