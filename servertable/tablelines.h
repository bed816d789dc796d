#pragma once

#include "runtime/inputfile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace table {

// Reads the lines of a table file as the runtime's text files do (a line ends at CR LF, CR or
// LF; the last may have none), but in bounded memory: a line longer than maxBytes fails at
// once, without reading the rest of it.
class TableLines
{
public:
    TableLines(const QString& path, std::size_t maxBytes);

    // The next line's bytes. "Input past end of file" past the last line.
    QByteArray next();

private:
    bool atEnd();
    bool fill();

    rt::InputFile m_file;
    std::size_t m_maxBytes;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLf = false;  // a CR ended the buffer: an LF that follows belongs to it
    int m_lineNo = 0;
};

}  // namespace table
