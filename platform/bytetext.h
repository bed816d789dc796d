#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// Lossless conversion between the bytes of a text file or a file name and text. Bytes of the
// system code page decode as usual; a byte that is not valid there becomes one lone surrogate
// U+DC80 to U+DCFF, which encodes back to that byte, the way file-system names carry bytes
// that no encoding explains. So toBytes(fromBytes(b)) == b for any bytes b.
namespace rt {

QString fromBytes(std::string_view bytes);
inline QString fromBytes(const QByteArray& bytes)
{
    return fromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Text that holds a character the code page lacks gets that code page's substitute for it.
QByteArray toBytes(const QString& text);

// The first character of text that the code page cannot store, for which toBytes() would
// write another; empty when there is none. Bytes carried as escapes are stored as they are.
QString firstUnstorable(const QString& text);

// Whether text carries bytes as escapes, bytes that no character of the code page explains.
bool holdsEscapes(const QString& text);

// The name the operating system is handed for a file named by text that may carry raw bytes:
// on POSIX its exact bytes; on Windows the wide name that the ANSI code page gives those bytes,
// as the byte-oriented file functions would open.
#ifdef _WIN32
QString nativeFileName(const QString& path);
#else
QByteArray nativeFileName(const QString& path);
#endif

}  // namespace rt
