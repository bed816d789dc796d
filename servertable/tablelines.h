#pragma once

#include "platform/linereader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace table {

// Reads the lines of a table file by the file's own line ends: in a file that holds CR LF only
// CR LF ends a line, so a stray CR or LF (a hand edit) stays part of its line and shifts no
// entry; a file without CR LF (written by a script) ends a line at CR or LF as well, as the
// runtime's text files do. The last line may have none. Memory stays bounded: a line longer
// than maxBytes fails at once, without reading the rest of it.
class TableLines
{
public:
    TableLines(const QString& path, std::size_t maxBytes);

    // The next line's bytes. "Input past end of file" past the last line.
    QByteArray next();

private:
    QString m_path;
    std::size_t m_maxBytes;
    std::unique_ptr<rt::LineReader> m_reader;
    int m_lineNo = 0;
};

}  // namespace table
