/*
 * Settles what differs between systems: the default data folder, the window icon, the form in
 * which a path reaches system calls, and the program's arguments as text. systemName() builds on
 * nativeName() and adds a further step on Windows only.
 */
#include "platform.h"

#include "bytetext.h"
#include "longpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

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

QStringList programArguments(int argc, char* argv[])
{
    // QCoreApplication::arguments() needs the application object, so on this branch it must exist
    // before the call; the loop below needs argv alone.
    if constexpr (WindowsDesktop)
        return QCoreApplication::arguments();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromBytes(std::string_view(argv[i]));
    return arguments;
}

}  // namespace rt
