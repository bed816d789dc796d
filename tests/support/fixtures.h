#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small files for tests, written byte for byte.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The bytes of a table file whose entry i is named "Server<i>" with log "<logFolder>/log<i>.txt",
// or with the given names and paths where those lists reach.
QByteArray tableBytes(const QString& logFolder, const QStringList& names = {},
                      const QStringList& paths = {});
