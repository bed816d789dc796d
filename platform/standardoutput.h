#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// The bytes a program without a window writes its text to standard output in.
enum class OutputEncoding {
    Utf8,    // UTF-8 on every system, as Icinga 2 and the Linux engines read a plugin's output
    System,  // the ANSI code page on Windows (1252, 1251, ...); UTF-8 elsewhere, as Qt's locale
};

// The bytes text is written as.
QByteArray encodedOutput(const QString& text, OutputEncoding encoding);

// Writes text to standard output and flushes it. A pipe or a file gets the encoded bytes (on
// Windows with CR LF line ends); a Windows console window is given the characters themselves,
// which it shows whatever its code page.
void writeStandardOutput(const QString& text, OutputEncoding encoding);

}  // namespace rt
