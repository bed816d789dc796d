#pragma once

#include <QString>
#include <QStringList>

// Where a log's rotated files may lie, as logrotate names them: PATH.1 (the newest of its
// numbered copies) and PATH-* (its dateext copies, newest name first), then the files a glob
// names (wildcards in its file name, newest name first). Compressed copies are listed apart:
// the check does not read them.
struct ArchiveFiles
{
    QStringList plain;
    QStringList compressed;
};

ArchiveFiles archiveFiles(const QString& logPath, const QString& glob = {});

// A copy of a log by its name: .gz, .bz2, .xz, .zst, .lz4, .lzma, .Z.
bool isCompressedName(const QString& name);
