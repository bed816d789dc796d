#pragma once

#include "replacefile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

// Files that are the program's own, such as the state a check keeps between two runs: never
// read or written through a link, never written over a file that is not one of them.
namespace rt {

// Writes bytes as the file at path, all or nothing (see FileReplacement::openOwn()), when the
// name is missing or holds a file of the program's own, one that begins with signature. Returns
// what the name holds instead, and then has touched nothing; ForeignFile::None once written. A
// failed write, sync or rename throws the runtime's failure and leaves the old file as it was.
ForeignFile replaceOwnFile(const QString& path, QByteArrayView bytes, std::string_view signature);

// The bytes of the plain file at path, not through a link; none when it is missing, is not a
// plain file, is larger than maxBytes or cannot be read, or is another user's in a folder with
// the sticky bit (whose answer it would be). Never waits for a pipe.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes);

// What the name holds, for a message: "a symbolic link", "a folder", ...
QString foreignFileText(ForeignFile what);

}  // namespace rt
