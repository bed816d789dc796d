#pragma once

#include "replacefile.h"

#include <QString>
#include <QStringList>

// What differs between Windows and the other systems, behind small functions, so that no code
// outside the runtime's folders (runtime/, platform/, services/, desktop/) asks which
// system it runs on.
namespace rt {

// True on Windows, where the program is a window program without a console.
#ifdef _WIN32
inline constexpr bool WindowsDesktop = true;
#else
inline constexpr bool WindowsDesktop = false;
#endif

// The folder of the server table and the guide when the command line names none:
// "c:\Davovi" on Windows, else "davovi" in the user's configuration folder.
QString defaultDataFolder();

// The window icon among the program's resources: a PNG on Windows, whose Qt may come without
// the SVG module, the SVG elsewhere.
QString windowIconResource();

// A path as the system's file calls take it: UTF-16 on Windows, the bytes it was read as
// elsewhere.
NativeName nativeName(const QString& path);
// The same, on Windows made absolute and in the extended-length form of a long path (see
// longpath.h), as the file functions are handed it.
NativeName systemName(const QString& path);

// What a path names, looked at by the exact name the system is given (Qt's own file calls
// would re-encode a name that carries raw bytes, see bytetext.h). A link counts as what it
// leads to; one that leads nowhere is Other.
enum class PathKind { Missing, Folder, Other };
PathKind pathKind(const QString& path);
// Makes the folder and every missing one above it, by their exact names; false when one
// cannot be made.
bool makeFolders(const QString& path);

// The program's arguments, its name first, as the system handed them, after Qt's application
// object took its own: on POSIX each one's exact bytes, also those that are not text in the
// system code page (see bytetext.h), so that a file name is used as given; on Windows the
// wide command line's.
QStringList programArguments(int argc, char* argv[]);

}  // namespace rt
