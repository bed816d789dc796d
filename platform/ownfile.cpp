/*
 * Writes and reads files that must not be reached through a link or mistaken for someone else's.
 * Writing goes through one FileReplacement from opening to commit: a foreign file found at the
 * name comes back as a value, while other faults are raised. Reading answers with the whole
 * content or with nothing, whatever the reason, and has one version for POSIX and one for Windows.
 */
#include "ownfile.h"

#include "filehooks.h"
#include "folderof.h"
#include "platform.h"
#include "runtime/error.h"
#include "textfiles.h"

#ifdef _WIN32
#include <QFile>
#include <QFileInfo>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rt {

ForeignFile replaceOwnFile(const QString& path, QByteArrayView bytes, std::string_view signature)
{
    FileReplacement file;
    if (const FileFault fault = file.openOwn(systemName(path), signature)) {
        if (fault.kind == FileFault::Foreign)
            return fault.foreign;
        raiseFileFault(fault, path);
    }
    // The file is written in one piece: the file layer's hooks see it as one write.
    if (fileHooks().writeFails(path)) {
        file.cancel();
        raise(DeviceIoError, path);
    }
    FileFault fault = file.write(bytes.data(), static_cast<std::size_t>(bytes.size()));
    // Commit runs only after a write without fault, so an incomplete file does not take the name.
    if (!fault)
        fault = file.commit();
    if (fault)
        raiseFileFault(fault, path);
    return ForeignFile::None;
}

#ifndef _WIN32

namespace {

// True where anybody may make names but only the owner of a file may replace it: a file there
// that another user owns is that user's word, not this program's.
bool othersFileInStickyFolder(const std::string& name, const struct stat& file)
{
    const std::string folder = folderOf(name);
    struct stat st
    {
    };
    // A folder that cannot be looked at counts against the file. With the sticky bit set, as on a
    // typical /tmp, only a file of the effective user passes.
    return ::stat(folder.c_str(), &st) != 0
        || ((st.st_mode & S_ISVTX) && file.st_uid != ::geteuid());
}

}  // namespace

std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes)
{
    const NativeName name = systemName(path);
    // O_NOFOLLOW makes the open fail when the last name is a link; without O_NONBLOCK, opening a
    // pipe that has no writer would wait.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat st
    {
    };
    // Type, size and owner come from the open descriptor, so they belong to the very file that is
    // read, even if the name changes meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes
        && !othersFileInStickyFolder(name, st)) {
        QByteArray content(static_cast<qsizetype>(st.st_size), '\0');
        qsizetype got = 0;
        while (got < content.size()) {
            const ssize_t n
                = ::read(fd, content.data() + got, static_cast<std::size_t>(content.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        // A file that shrank after fstat() ends the loop early and yields nothing; bytes added
        // after it are not read.
        if (got == content.size())
            bytes = content;
    }
    ::close(fd);
    return bytes;
}

#else

std::optional<QByteArray> readOwnFile(const QString& path, qint64 maxBytes)
{
    const QString name = QString::fromStdWString(systemName(path));
    const QFileInfo info(name);
    if (info.isSymLink() || info.isJunction() || !info.isFile())
        return std::nullopt;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QByteArray content = file.readAll();
    // A read that fell short, or a size that changed meanwhile, gives nothing rather than part of
    // the file.
    if (content.size() != file.size())
        return std::nullopt;
    return content;
}

#endif

QString foreignFileText(ForeignFile what)
{
    switch (what) {
    case ForeignFile::Link:
        return QStringLiteral("a symbolic link");
    case ForeignFile::Folder:
        return QStringLiteral("a folder");
    case ForeignFile::Special:
        return QStringLiteral("a device, pipe or socket");
    case ForeignFile::OtherContent:
        return QStringLiteral("a file of other content");
    case ForeignFile::OtherOwner:
        return QStringLiteral("another user's file in a shared folder");
    case ForeignFile::None:
        break;
    }
    return {};
}

}  // namespace rt
