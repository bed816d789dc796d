#pragma once

#include "fixedarray.h"

#include <QString>

// The server table file: 40 records of four lines, each line ended by CR LF:
// ";Log file name", the log file's path, ";Server Name", the server name.
namespace table {

constexpr int Entries = 40;
constexpr int LinesPerEntry = 4;
inline constexpr char LogLabel[] = ";Log file name";
inline constexpr char NameLabel[] = ";Server Name";

using Texts = rt::FixedArray<QString, Entries + 1>;  // element 0 is never used

// Reads entries 1 to 40 from the file; label lines of any text are dropped and lines after
// the 160th are ignored. A missing file fails and changes nothing; a file of fewer than 160
// lines fails with "Input past end of file" after filling the entries read so far.
void load(const QString& path, Texts& serverNames, Texts& logFiles);

// Writes entries 1 to 40. The old file is replaced in one step only when the whole table is
// written, so a failure leaves it whole; the failure is passed on.
void save(const QString& path, const Texts& serverNames, const Texts& logFiles);

}  // namespace table
