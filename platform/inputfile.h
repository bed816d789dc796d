#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace rt {

// A file opened for reading through the operating system directly; tests put in files of
// their own that read or close as a slow share would. Other programs may keep
// writing, renaming or deleting the file while it is open: a server must never notice that
// its log is being read. Failures are runtime errors that name the file.
class InputFile
{
public:
    // Fails with "Bad file name or number" for an empty path, "File not found", "Path not
    // found" for a missing folder and "Path/File access error" for a file that may not be
    // read or is not a plain file (a folder, a pipe, a device).
    explicit InputFile(const QString& path);
    virtual ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to max bytes into buffer; 0 at the end of the file. A failed read is a
    // "Device I/O error".
    virtual std::size_t read(char* buffer, std::size_t max);

    // What readReady() returns when a read would have to wait for the device, and when the
    // system cannot read this file without waiting at all.
    static constexpr std::size_t NotReady = static_cast<std::size_t>(-1);
    static constexpr std::size_t NeverReady = static_cast<std::size_t>(-2);
    // Reads, as read() does, up to max bytes, but only those the system holds in its cache, so
    // that it never waits for the device: the bytes read (0 at the end), NotReady when a read
    // would wait (or fail: read() then tells why), NeverReady when this file cannot be read so.
    virtual std::size_t readReady(char* buffer, std::size_t max);

    // Reads, as readAt() does, only what the system holds in its cache: the bytes read (0 past
    // the end), NotReady when the read would wait, NeverReady when the system cannot tell.
    virtual std::size_t readyAt(std::uint64_t offset, char* buffer, std::size_t max);

    // Reads up to max bytes at offset, leaving the position of read() alone; 0 past the end.
    // A failed read is a "Device I/O error".
    virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t max);
    // Moves the position of read() to offset; "Device I/O error" when it cannot.
    void seek(std::uint64_t offset);
    // Whether the system reads ahead of read() on its own (on by default). Off for a slow
    // file: on a share the system's read-ahead asks for far more than a small read, and the
    // read waits for all of it. Only a hint; nothing on Windows, where it is fixed at open.
    void readAheadBySystem(bool on);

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
    bool m_neverReady = false;
#endif
    bool m_systemReadAhead = true;
};

}  // namespace rt
