#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

namespace rt {

// Error numbers of the runtime's failures.
enum ErrorNumber : std::int32_t {
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    DeviceTimeout = 24,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    DeviceIoError = 57,
    InputPastEndOfFile = 62,
    TooManyFiles = 67,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// The standard description of an error number ("Type mismatch"); empty for unknown numbers.
QString standardDescription(std::int32_t number);

// A failure of a runtime facility: a number, a description and, for file failures, the file.
class RuntimeError : public std::exception
{
public:
    explicit RuntimeError(std::int32_t number, QString description = {}, QString path = {});

    std::int32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& path() const noexcept { return m_path; }
    // The description, followed by the file it concerns when there is one, in the system's
    // own separators.
    QString message() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    std::int32_t m_number;
    QString m_description;
    QString m_path;
    QByteArray m_what;
};

[[noreturn]] void raise(std::int32_t number, const QString& path = {});

}  // namespace rt
