/*
 * Gathers the paths where a log's rotated copies may lie, in a fixed order: the numbered copies
 * beside the log, its dash-suffixed copies, then the matches of an optional glob. Each path found
 * passes through one helper, which files it under plain or compressed by its ending and drops
 * repeats, so the order of the lookups is the order within each list.
 */
#include "archivefiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The files in folder whose names match pattern, newest name first (dates and numbers written
// as logrotate writes them sort so), the log itself left out.
QStringList matching(const QString& folder, const QString& pattern, const QString& log)
{
    QStringList out;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names
        = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // QDir::Name sorts ascending, so walking backwards puts web01.log-0102 before web01.log-0101.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const QString path = dir.filePath(*it);
        // Absolute forms are compared, so a relative glob still leaves out a log given by its full
        // path.
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(log).absoluteFilePath())
            out += path;
    }
    return out;
}

void add(ArchiveFiles& files, const QString& path)
{
    QStringList& list = isCompressedName(path) ? files.compressed : files.plain;
    // A glob may match a copy the earlier lookups found; that copy keeps its first place.
    if (!list.contains(path))
        list += path;
}

}  // namespace

bool isCompressedName(const QString& name)
{
    static const char* const endings[] = {".gz", ".bz2", ".xz", ".zst", ".lz4", ".lzma", ".Z"};
    // Only .Z minds case: "x.GZ" counts as compressed, "x.z" does not.
    for (const char* ending : endings)
        if (name.endsWith(
                QLatin1String(ending), ending[1] == 'Z' ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return true;
    return false;
}

ArchiveFiles archiveFiles(const QString& logPath, const QString& glob)
{
    ArchiveFiles files;
    const QFileInfo log(logPath);
    const QString folder = log.path();
    for (const QString& numbered : {QStringLiteral(".1"), QStringLiteral(".1.gz")}) {
        const QString path = logPath + numbered;
        if (QFileInfo::exists(path))
            add(files, path);
    }
    for (const QString& path : matching(folder, log.fileName() + QStringLiteral("-*"), logPath))
        add(files, path);
    if (!glob.isEmpty()) {
        const QFileInfo pattern(glob);
        for (const QString& path : matching(pattern.path(), pattern.fileName(), logPath))
            add(files, path);
    }
    return files;
}
