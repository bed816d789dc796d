#pragma once

#include <QString>

#include <memory>

namespace rt {

// The reads of a log that their reader left behind: a reader gone while its thread was still
// inside an open or a read of the file (on a share that stopped answering) leaves that thread
// and the open file behind until the call returns. They count against the same limit as the
// closes that have not returned (closeinturn.h), so a log that hangs pass after pass holds a few
// threads and files, not one more of each per pass.
class ReadCalls
{
public:
    explicit ReadCalls(QString path);
    ReadCalls(const ReadCalls&) = delete;
    ReadCalls& operator=(const ReadCalls&) = delete;

    // On the reading thread, around each open and read of the file.
    void begin();
    void end();
    // The reader gave up waiting for the thread and has gone: a call that has not returned
    // counts as left behind until it does.
    void drop();

private:
    QString m_path;
    bool m_inCall = false;
    bool m_dropped = false;
};

// Marks one call of calls begun for as long as it lives.
class ReadCall
{
public:
    explicit ReadCall(ReadCalls& calls)
        : m_calls(calls)
    {
        m_calls.begin();
    }
    ~ReadCall() { m_calls.end(); }
    ReadCall(const ReadCall&) = delete;
    ReadCall& operator=(const ReadCall&) = delete;

private:
    ReadCalls& m_calls;
};

// Opens and reads of files of this path whose reader has gone and that have not returned yet.
int readsLeftBehind(const QString& path);

}  // namespace rt
