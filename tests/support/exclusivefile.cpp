/*
 * The file is opened with share mode 0, and its handle is kept until release() or the destructor
 * closes it.
 */
#include "exclusivefile.h"

#ifdef _WIN32
#include <QDir>

#include <string>
#include <windows.h>
#endif

ExclusiveFile::ExclusiveFile([[maybe_unused]] const QString& path)
{
#ifdef _WIN32
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null; it is kept out so that
    // isHeld() stays false.
    if (handle != INVALID_HANDLE_VALUE)
        m_handle = handle;
#endif
}

ExclusiveFile::~ExclusiveFile() { release(); }

void ExclusiveFile::release()
{
#ifdef _WIN32
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
#endif
    m_handle = nullptr;
}
