#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Small files for tests, written byte for byte.
void writeFile(const QString& path, const QByteArray& bytes);
void appendFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Sets the file's time of writing, as `touch -d` does.
void setWrittenAt(const QString& path, const QDateTime& time);
// Writes the file anew with the bytes and sets its time of writing back to time, so that only
// its inode's change time tells. Returns once that time has moved on from what it was before,
// however coarse the file system's clock; false where it never moves (Wine keeps none).
[[nodiscard]] bool rewriteKeepingTime(
    const QString& path, const QByteArray& bytes, const QDateTime& time);

// The bytes of a table file whose entry i is named "Server<i>" with log "<logFolder>/log<i>.txt",
// or with the given names and paths where those lists reach.
QByteArray tableBytes(
    const QString& logFolder, const QStringList& names = {}, const QStringList& paths = {});

// The number of the runtime failure a step raises, or 0 when it succeeds.
int errorOf(const std::function<void()>& step);
