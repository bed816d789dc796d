#pragma once

#include <QString>

// A file held open the way a Windows server usually holds its log: for writing, sharing
// nothing, so that no one else may open it, rename it or replace it until release(). POSIX has
// no such lock: there the file is never held and isHeld() stays false.
class ExclusiveFile
{
public:
    // Opens the file, making it when missing.
    explicit ExclusiveFile(const QString& path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    bool isHeld() const { return m_handle != nullptr; }
    // Closes the file; others may open it from now on.
    void release();

private:
    void* m_handle = nullptr;
};
