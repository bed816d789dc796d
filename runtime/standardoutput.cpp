#include "standardoutput.h"

#include <cstdio>

#ifdef _WIN32
#include "winapi.h"
#endif

namespace rt {

namespace {

#ifdef _WIN32
// True when standard output is a console window, which takes UTF-16 and no bytes.
bool writtenToConsole(const QString& text)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || out == nullptr || GetFileType(out) != FILE_TYPE_CHAR
        || !GetConsoleMode(out, &mode))
        return false;
    std::fflush(stdout);
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
}
#else
bool writtenToConsole(const QString&) { return false; }
#endif

}  // namespace

QByteArray encodedOutput(const QString& text, OutputEncoding encoding)
{
    // Qt's local 8-bit encoding is the ANSI code page on Windows and UTF-8 elsewhere.
    return encoding == OutputEncoding::System ? text.toLocal8Bit() : text.toUtf8();
}

void writeStandardOutput(const QString& text, OutputEncoding encoding)
{
    if (!writtenToConsole(text)) {
        const QByteArray bytes = encodedOutput(text, encoding);
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    }
    std::fflush(stdout);
}

}  // namespace rt
