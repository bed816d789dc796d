#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace rt {

// A file opened for reading through the operating system directly. Other programs may keep
// writing, renaming or deleting the file while it is open: a server must never notice that
// its log is being read. Failures are runtime errors that name the file.
class InputFile
{
public:
    // Fails with "Bad file name or number" for an empty path, "File not found", "Path not
    // found" for a missing folder and "Path/File access error" for a file that may not be
    // read or is not a plain file (a folder, a pipe, a device).
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to max bytes into buffer; 0 at the end of the file. A failed read is a
    // "Device I/O error".
    std::size_t read(char* buffer, std::size_t max);

    // Reads up to max bytes at offset, leaving the position of read() alone; 0 past the end.
    // A failed read is a "Device I/O error".
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t max);
    // Moves the position of read() to offset; "Device I/O error" when it cannot.
    void seek(std::uint64_t offset);

    // The file's size now, as the system reports it; 0 when it cannot say.
    std::uint64_t size() const;
    // The system's own handle of the open file: a descriptor, or a HANDLE on Windows.
    std::intptr_t nativeHandle() const;

    const QString& path() const { return m_path; }

private:
    QString m_path;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

}  // namespace rt
