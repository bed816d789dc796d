/*
 * Turns an error number, with an optional description and path, into an exception whose texts are
 * complete once it is constructed. raise() leaves the description empty, so the constructor fills
 * it in from standardDescription().
 */
#include "error.h"

#include <QDir>

namespace rt {

QString standardDescription(std::int32_t number)
{
    switch (number) {
    case Overflow:
        return QStringLiteral("Overflow");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case TypeMismatch:
        return QStringLiteral("Type mismatch");
    case DeviceTimeout:
        return QStringLiteral("Device timeout");
    case BadFileNameOrNumber:
        return QStringLiteral("Bad file name or number");
    case FileNotFound:
        return QStringLiteral("File not found");
    case FileAlreadyOpen:
        return QStringLiteral("File already open");
    case DeviceIoError:
        return QStringLiteral("Device I/O error");
    case InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case TooManyFiles:
        return QStringLiteral("Too many files");
    case PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case PathNotFound:
        return QStringLiteral("Path not found");
    // A RuntimeError with such a number and no description of its own therefore has an empty
    // description.
    default:
        return {};
    }
}

// m_what is built by message(), which reads m_description and m_path, so the class must go on
// declaring it after both.
RuntimeError::RuntimeError(std::int32_t number, QString description, QString path)
    : m_number(number)
    , m_description(description.isEmpty() ? standardDescription(number) : std::move(description))
    , m_path(std::move(path))
    , m_what(message().toUtf8())
{
}

// For example, FileNotFound with the path "logs/a.txt" gives "File not found: logs/a.txt", with a
// backslash on Windows.
QString RuntimeError::message() const
{
    if (m_path.isEmpty())
        return m_description;
    // Shown to the operator, so in the system's own spelling of a path.
    return m_description + QStringLiteral(": ") + QDir::toNativeSeparators(m_path);
}

void raise(std::int32_t number, const QString& path) { throw RuntimeError(number, {}, path); }

}  // namespace rt
