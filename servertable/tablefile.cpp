#include "tablefile.h"

#include "platform/bytetext.h"
#include "platform/filelock.h"
#include "platform/platform.h"
#include "platform/textfiles.h"
#include "runtime/error.h"
#include "services/services.h"
#include "services/termination.h"
#include "tablelines.h"

#include <QDir>

namespace table {

QString fileIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(FileName));
}

namespace {

// Drops a file on the way out of a failed load or save, so a failure never keeps a file
// number taken. A save that did not finish, whatever stopped it, must never be committed.
class CloseOnFailure
{
public:
    explicit CloseOnFailure(std::int16_t fileNo)
        : m_fileNo(fileNo)
    {
    }
    ~CloseOnFailure()
    {
        if (m_armed)
            rt::discard(m_fileNo);
    }
    CloseOnFailure(const CloseOnFailure&) = delete;
    CloseOnFailure& operator=(const CloseOnFailure&) = delete;

    // The file closes normally now, reporting its own failure.
    void close()
    {
        m_armed = false;
        rt::close(m_fileNo);
    }

private:
    std::int16_t m_fileNo;
    bool m_armed = true;
};

// Holds the table file's lock for one load or save. Every copy of the program takes it, so a
// save never reads a table that another is writing, nor writes over one it has not read. While
// another holds it, window events are handled: the caller keeps controls that must not act
// meanwhile disabled. Nothing is written before the lock is held, so an end meanwhile loses
// nothing.
class TableLock
{
public:
    TableLock(const QString& path, rt::FileLock::Mode mode)
    {
        const rt::NativeName name = rt::nativeName(path);
        rt::Services& services = rt::services();
        const double giveUp = services.monotonic() + LockWait;
        // A missing or unreadable file needs no lock: reading it fails with its own error.
        while (m_lock.tryLock(name, mode) == rt::FileLock::Result::Busy) {
            if (services.monotonic() >= giveUp)
                throw rt::RuntimeError(rt::PathFileAccessError,
                    QStringLiteral("The server table is being saved by another program that "
                                   "has not finished in %1 seconds")
                        .arg(LockWait),
                    path);
            // The window is served while the other program finishes, as during a read wait.
            services.pumpEventsFor(ServePace);
        }
    }

private:
    static constexpr int LockWait = 10;
    static constexpr double ServePace = 0.016;
    rt::FileLock m_lock;
};

void checkLengths(const QString& path, const Texts& serverNames, const Texts& logFiles)
{
    for (int i = 1; i <= Entries; ++i)
        for (const QString* text : {&logFiles(i), &serverNames(i)})
            if (static_cast<std::size_t>(rt::toBytes(*text).size()) > MaxLineBytes)
                throw rt::RuntimeError(LineTooLong,
                    QStringLiteral("Entry %1 has a name or path longer than %2 bytes, more than "
                                   "the server table can hold")
                        .arg(i)
                        .arg(MaxLineBytes),
                    path);
}

// The failures of a read that show the file holds no table: it is missing, short or has a
// line too long for one.
bool isNoTable(const rt::RuntimeError& error)
{
    return error.number() == rt::FileNotFound || error.number() == rt::InputPastEndOfFile
        || error.number() == LineTooLong;
}

// The two texts are stored as the same bytes.
bool sameText(const QString& a, const QString& b) { return rt::toBytes(a) == rt::toBytes(b); }

void read(const QString& path, Texts& serverNames, Texts& logFiles)
{
    TableLines lines(path, MaxLineBytes);
    for (int i = 1; i <= Entries; ++i) {
        // Each label line passes through its entry's element and is replaced at once.
        logFiles(i) = rt::fromBytes(lines.next());
        logFiles(i) = rt::fromBytes(lines.next());
        serverNames(i) = rt::fromBytes(lines.next());
        serverNames(i) = rt::fromBytes(lines.next());
    }
}

void write(const QString& path, const Texts& serverNames, const Texts& logFiles)
{
    checkLengths(path, serverNames, logFiles);
    const std::int16_t fileNo = rt::freeFile();
    rt::openOutput(fileNo, path);
    CloseOnFailure file(fileNo);
    const QString logLabel = QString::fromLatin1(LogLabel);
    const QString nameLabel = QString::fromLatin1(NameLabel);
    for (std::int16_t i = 1; i <= Entries; ++i) {
        rt::printLine(fileNo, logLabel);
        rt::printLine(fileNo, logFiles(i));
        rt::printLine(fileNo, nameLabel);
        rt::printLine(fileNo, serverNames(i));
    }
    file.close();
}

}  // namespace

void load(const QString& path, Texts& serverNames, Texts& logFiles)
{
    const TableLock lock(path, rt::FileLock::Mode::Shared);
    read(path, serverNames, logFiles);
}

void save(const QString& path, const Texts& serverNames, const Texts& logFiles)
{
    const TableLock lock(path, rt::FileLock::Mode::Exclusive);
    const rt::SaveInProgress saving;
    write(path, serverNames, logFiles);
}

EntrySave saveEntry(const QString& path, int entry, const EntryTexts& offered,
    const EntryTexts& edited, Texts& serverNames, Texts& logFiles)
{
    const TableLock lock(path, rt::FileLock::Mode::Exclusive);
    const rt::SaveInProgress saving;
    // The file as it is now, whoever wrote it last: only this entry is this program's edit.
    Texts names, logs;
    try {
        read(path, names, logs);
        const bool alreadyEdited
            = sameText(names(entry), edited.serverName) && sameText(logs(entry), edited.logFile);
        if (!alreadyEdited
            && (!sameText(names(entry), offered.serverName)
                || !sameText(logs(entry), offered.logFile))) {
            for (int i = 1; i <= Entries; ++i) {
                serverNames(i) = names(i);
                logFiles(i) = logs(i);
            }
            return EntrySave::Changed;
        }
    } catch (const rt::RuntimeError& error) {
        // A read that failed says nothing of what the file holds, which may be another
        // program's edits: only a file that is no table is replaced.
        if (!isNoTable(error))
            throw;
        // No table to merge with: the one in memory is the table, as a plain save writes it.
        names = serverNames;
        logs = logFiles;
    }
    names(entry) = edited.serverName;
    logs(entry) = edited.logFile;
    write(path, names, logs);
    // What the file now holds, as a load would give it.
    for (int i = 1; i <= Entries; ++i) {
        serverNames(i) = rt::fromBytes(rt::toBytes(names(i)));
        logFiles(i) = rt::fromBytes(rt::toBytes(logs(i)));
    }
    return EntrySave::Saved;
}

}  // namespace table
