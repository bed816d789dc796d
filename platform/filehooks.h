#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace rt {

// What the file layer tells, and lets decide, around each open, read and write of a file: a
// fault device of the tests fails, holds or counts them, as a device that fails would. The
// program's own hooks let every call through. Calls come from any thread, the reading threads
// of the logs included.
class FileHooks
{
public:
    virtual ~FileHooks() = default;

    // Before an input file is opened. It may block, or throw the open's failure.
    virtual void beforeOpen(const QString& path) = 0;
    // An input file was opened, or closed again.
    virtual void inputOpened() = 0;
    virtual void inputClosed() = 0;
    // Before each read of an input file. It may block, or throw the read's failure.
    virtual void beforeRead(const QString& path) = 0;
    // True while the hooks mean to fail or hold a coming read: a read of what the system holds
    // ready, which never waits for the device, then leaves it to a plain read.
    virtual bool readSteered() = 0;
    // A read of an input file returned bytes.
    virtual void bytesRead(std::size_t bytes) = 0;
    // A reader begins or ends a wait for the next chunk of its file.
    virtual void readerWaits(bool waiting) = 0;
    // Before a line is written to a file open for writing: true makes the write fail as the
    // device's ("Device I/O error"). It may throw a failure that is not the file's.
    virtual bool writeFails(const QString& path) = 0;
    // The code page that text files are read and written in, as a name Qt's converters know
    // (such as "windows-1252"); empty: the system's.
    virtual QByteArray codePage() = 0;
};

// The hooks in force: the program's own, which let every call through, until setFileHooks()
// installs others.
FileHooks& fileHooks();
// Installs hooks (nullptr restores the program's own); the caller keeps ownership.
void setFileHooks(FileHooks* hooks);

}  // namespace rt
