/*
 * Gives the rest of the program one set of calls for paths, folders and arguments, with the system
 * chosen at compile time. The calls that look at or make folders first turn the QString into the
 * system's own name and work on that.
 */
#include "platform.h"

#include "bytetext.h"
#include "longpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#endif

namespace rt {

QString defaultDataFolder()
{
    if constexpr (WindowsDesktop)
        return QStringLiteral("c:\\Davovi");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("davovi"));
}

QString windowIconResource()
{
    return WindowsDesktop ? QStringLiteral(":/icons/vessik-lumbra.png")
                          : QStringLiteral(":/icons/vessik-lumbra.svg");
}

NativeName nativeName(const QString& path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(nativeFileName(path)).toStdWString();
#else
    const QByteArray bytes = nativeFileName(path);
    return NativeName(bytes.constData(), static_cast<std::size_t>(bytes.size()));
#endif
}

NativeName systemName(const QString& path)
{
#ifdef _WIN32
    return systemPath(nativeName(path));
#else
    return nativeName(path);
#endif
}

#ifndef _WIN32

PathKind pathKind(const QString& path)
{
    const NativeName name = nativeName(path);
    struct stat st
    {
    };
    if (::stat(name.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
    // stat() follows links and so fails on one that leads nowhere; lstat() still finds the link
    // itself, and the name counts as taken.
    return ::lstat(name.c_str(), &st) == 0 ? PathKind::Other : PathKind::Missing;
}

bool makeFolders(const QString& path)
{
    const NativeName name = nativeName(QDir::cleanPath(path));
    // The search starts at 1 so that the root is not made: "/a/b" gives "/a", then the whole name
    // once find() returns npos.
    for (std::size_t end = name.find('/', 1);; end = name.find('/', end + 1)) {
        const NativeName folder = name.substr(0, end);
        // An existing name passes here even when it is a file; the check after the loop tells
        // whether the path ends as a folder.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (end == NativeName::npos)
            break;
    }
    return pathKind(path) == PathKind::Folder;
}

#else

PathKind pathKind(const QString& path)
{
    const QFileInfo info(QString::fromStdWString(nativeName(path)));
    if (info.exists())
        return info.isDir() ? PathKind::Folder : PathKind::Other;
    return info.isSymLink() ? PathKind::Other : PathKind::Missing;
}

bool makeFolders(const QString& path)
{
    return QDir().mkpath(QString::fromStdWString(nativeName(path)));
}

#endif

QStringList programArguments(int argc, char* argv[])
{
    // Qt's list needs the application object, so on Windows that must exist before this is called.
    if constexpr (WindowsDesktop)
        return QCoreApplication::arguments();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromBytes(std::string_view(argv[i]));
    return arguments;
}

}  // namespace rt
