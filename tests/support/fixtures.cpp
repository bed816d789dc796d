/*
 * Writes, reads and dates the small files tests work on, and builds the bytes of a table file. A
 * fixture that cannot be written or dated ends the test program through qFatal(), so no test goes
 * on with wrong data.
 */
#include "fixtures.h"

#include "platform/bytetext.h"
#include "runtime/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

void setWrittenAt(const QString& path, const QDateTime& time)
{
    QFile f(path);
    // ReadWrite keeps the content; WriteOnly alone would truncate the file.
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

bool rewriteKeepingTime(const QString& path, const QByteArray& bytes, const QDateTime& time)
{
    const QDateTime before = QFileInfo(path).metadataChangeTime();
    // A file system's clock may move in steps of some milliseconds: written again until the
    // change time shows the write.
    for (int tries = 0; tries < 1000; ++tries) {
        // The bytes go first, since writing them moves the modification time that the next call
        // sets back.
        writeFile(path, bytes);
        setWrittenAt(path, time);
        if (QFileInfo(path).metadataChangeTime() != before)
            return true;
        // With 1000 tries, a file system that never moves the change time costs at least a second
        // before the answer is false.
        QThread::msleep(1);
    }
    return false;
}

void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
        qFatal("cannot append to %s", qPrintable(path));
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray tableBytes(const QString& logFolder, const QStringList& names, const QStringList& paths)
{
    QByteArray out;
    // Always 40 entries of four lines, 160 in all. With two names given, entries 1 and 2 take them
    // and entry 3 is "Server3"; paths fall back in the same way, independently of the names.
    for (int i = 1; i <= 40; ++i) {
        const QString name = i <= names.size() ? names[i - 1] : QStringLiteral("Server%1").arg(i);
        const QString path = i <= paths.size()
            ? paths[i - 1]
            : QStringLiteral("%1/log%2.txt").arg(logFolder).arg(i);
        out += ";Log file name\r\n" + rt::toBytes(path) + "\r\n;Server Name\r\n" + rt::toBytes(name)
            + "\r\n";
    }
    return out;
}

int errorOf(const std::function<void()>& step)
{
    // Only a RuntimeError becomes a number; other exceptions, such as ProgramEnded, pass on to the
    // caller.
    try {
        step();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}
