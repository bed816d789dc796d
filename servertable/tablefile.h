#pragma once

#include "runtime/fixedarray.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The server table file: 40 records of four lines, each line ended by CR LF:
// ";Log file name", the log file's path, ";Server Name", the server name.
namespace table {

constexpr int Entries = 40;
constexpr int LinesPerEntry = 4;
inline constexpr char LogLabel[] = ";Log file name";
inline constexpr char NameLabel[] = ";Server Name";

// No name or path is longer; a longer line means the file is not a server table, and reading
// stops there, whatever the file holds. The writer refuses such a text, so it never writes a
// table that it would refuse to read.
constexpr std::size_t MaxLineBytes = std::size_t {64} << 10;
// The error of such a line ("Bad record length"), with a description that says what it means.
constexpr std::int32_t LineTooLong = 59;

using Texts = rt::FixedArray<QString, Entries + 1>;  // element 0 is never used

// The table file's name in its data folder.
inline constexpr char FileName[] = "Setup2.cfg";
// The table file of the data folder folder.
QString fileIn(const QString& folder);

// Reads entries 1 to 40 from the file; label lines of any text are dropped and lines after
// the 160th are ignored. A missing file fails and changes nothing; a file of fewer than 160
// lines fails with "Input past end of file" after filling the entries read so far; a line
// longer than MaxLineBytes fails the same way with LineTooLong.
void load(const QString& path, Texts& serverNames, Texts& logFiles);

// Writes entries 1 to 40, the whole table, as a fresh table is written. The old file is
// replaced in one step only when the whole table is written and synced, so a failure leaves
// it whole; the failure is passed on. Loads and saves wait for each other (see saveEntry).
void save(const QString& path, const Texts& serverNames, const Texts& logFiles);

// One entry's two texts.
struct EntryTexts
{
    QString serverName;
    QString logFile;
};

enum class EntrySave {
    Saved,    // the file and the arrays hold the edit
    Changed,  // another program changed the entry meanwhile: nothing was written, and the
              // arrays hold the file's table, that entry as it is now
};

// Edits one entry in the file as it is now, which may hold other programs' edits made since
// this one read it, all under a lock that every load and save takes: the file's current table
// is read, entry gets the edited texts and the table is written back; the arrays then hold the
// file's table. When the file's entry is no longer what the operator was offered (nor already
// the edit), nothing is written: Changed. A current file that is no table (missing, short, a
// line too long) is replaced by the arrays' table with the edit; any other failure of that
// read (a device error, access refused) fails the save with it. A failed save leaves the
// file and the arrays as they were.
EntrySave saveEntry(const QString& path, int entry, const EntryTexts& offered,
    const EntryTexts& edited, Texts& serverNames, Texts& logFiles);

}  // namespace table
