#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

namespace rt {

class InputFile;
class LineReader;
class ReadWatcher;
struct FileFault;

// Text files by file number, 1 to 255. Text on disk is 8-bit in the system code page.
constexpr int MaxFileNumber = 255;

// The lowest file number not in use; "Too many files" when all are taken.
std::int16_t freeFile();

// Opens a file for reading; fails when it or its folder is missing or it cannot be read.
// The file stays shared for reading, writing and deleting by other programs.
void openInput(std::int16_t fileNo, const QString& path);

// Opens a file for reading as openInput() does, but opens and reads it on a thread of its own
// (see LineReader): a failure to open it is the first read's.
void openInputInBackground(std::int16_t fileNo, const QString& path, ReadWatcher& watcher,
    std::size_t chunkSize, std::function<void(InputFile&)> prepare = {});

// Opens a file for writing. What is written replaces the old file only at close(), in one
// step, once every byte is written and synced, so a failure part-way, a full disk included,
// leaves the old file whole (see replacefile.h). The folder must exist.
void openOutput(std::int16_t fileNo, const QString& path);

bool eof(std::int16_t fileNo);
// The next line, decoded from the system code page; bytes not valid there are kept as they
// are (see bytetext.h), so printLine() writes them back unchanged.
QString lineInput(std::int16_t fileNo);
// The reader of a file open for input, for callers that work on the raw bytes.
LineReader& reader(std::int16_t fileNo);
// Writes the text, encoded as lineInput() decodes, and CR LF.
void printLine(std::int16_t fileNo, const QString& text);
// Writes the bytes as they are, no code page and no line end added; fails as printLine() does.
void printBytes(std::int16_t fileNo, const QByteArray& bytes);
// Closes the file; for a file open for writing, commits it and reports a failed commit.
void close(std::int16_t fileNo);
// Closes the file without committing: a file open for writing is dropped and the old one
// kept. Frees the number; never fails, also for a number that is not open.
void discard(std::int16_t fileNo) noexcept;
// Closes every open file; files open for writing are discarded, their old contents kept.
void closeAll();

// Throws the runtime's failure for a failed step of a file's replacement (see replacefile.h).
[[noreturn]] void raiseFileFault(const FileFault& fault, const QString& path);

// Decodes bytes of the system code page.
QString fromLocal8Bit(std::string_view bytes);

}  // namespace rt
