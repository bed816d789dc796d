#pragma once

#include "servertable/tablefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The lines of a file, their LF or CR LF cut off; the last is what follows the last line end.
QList<QByteArray> splitLines(const QByteArray& bytes);
// The lines, each ended with CR LF.
QByteArray joinLines(const QList<QByteArray>& lines);

// Fills entries 0 to table::Entries with "<tag> name <i>" and "<tag> log <i>".
void fill(table::Texts& names, table::Texts& logs, const QString& tag);
// The bytes of the table file holding entries 1 to table::Entries.
QByteArray bytesOf(const table::Texts& names, const table::Texts& logs);

// A fresh folder for the table file of one test program. A test class takes it as a second
// base after QObject.
class TableFolder
{
protected:
    // The table file and the log folder inside the folder.
    QString cfg() const;
    QString logs() const;
    // Every file in the folder, hidden and system ones too.
    QStringList folderEntries() const;

    QTemporaryDir m_dir;
};
