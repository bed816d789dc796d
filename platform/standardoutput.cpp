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

// UTF-8 of the text, with U+FFFD for a half of a surrogate pair, as a name that was not valid
// text holds one: an engine reading UTF-8 shows the replacement where Qt would write '?'.
QByteArray utf8Of(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text.toUtf8();
}

}  // namespace

QByteArray encodedOutput(const QString& text, OutputEncoding encoding)
{
    // Qt's local 8-bit encoding is the ANSI code page on Windows and UTF-8 elsewhere.
    return encoding == OutputEncoding::System ? text.toLocal8Bit() : utf8Of(text);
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
