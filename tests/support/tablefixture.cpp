/*
 * Prepares table texts and the file bytes that hold them, and takes files apart into lines, for
 * tests of the table file.
 */
#include "tablefixture.h"

#include "fixtures.h"

#include <QDir>

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    // "a\r\nb\r\n" gives "a", "b" and an empty last line; passing all three to joinLines() would
    // end that one with CR LF as well.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

void fill(table::Texts& names, table::Texts& logs, const QString& tag)
{
    for (int i = 0; i <= table::Entries; ++i) {
        names(i) = QStringLiteral("%1 name %2").arg(tag).arg(i);
        logs(i) = QStringLiteral("%1 log %2").arg(tag).arg(i);
    }
}

QByteArray bytesOf(const table::Texts& names, const table::Texts& logs)
{
    QStringList n, l;
    // Entry 0, which fill() also sets, is not handed to tableBytes().
    for (int i = 1; i <= table::Entries; ++i) {
        n << names(i);
        l << logs(i);
    }
    return tableBytes(QString(), n, l);
}

QString TableFolder::cfg() const { return m_dir.filePath(QStringLiteral("Setup2.cfg")); }

QString TableFolder::logs() const { return m_dir.filePath(QStringLiteral("logs")); }

QStringList TableFolder::folderEntries() const
{
    return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
