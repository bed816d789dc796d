#include "firstrun.h"

#include "platform/platform.h"
#include "runtime/error.h"
#include "servertable/tablefile.h"
#include "services/services.h"

#include <QDir>
#include <QFileInfo>

namespace firstrun {

namespace {

QString questionText(const QString& tablePath)
{
    return QStringLiteral("The server table %1 does not exist.\n\n"
                          "Create a new server table there? It will hold 40 entries with "
                          "placeholder names and no log paths; fill them in with Modify.")
        .arg(QDir::toNativeSeparators(tablePath));
}

// The folder itself or the nearest one above it that exists, when that is not a folder. Paths
// are looked at by their exact bytes (a data folder given as a name that is not UTF-8).
QString fileInTheWay(const QString& folder)
{
    QString at = QDir::cleanPath(folder);
    for (;;) {
        if (const rt::PathKind kind = rt::pathKind(at); kind != rt::PathKind::Missing)
            return kind == rt::PathKind::Folder ? QString() : at;
        const QString up = QFileInfo(at).path();
        if (up == at)
            return QString();
        at = up;
    }
}

}  // namespace

QString placeholderName(int i) { return QStringLiteral("Server %1").arg(i); }

Outcome offerNewTable(const QString& tablePath)
{
    // Only a missing file is offered: a short or unreadable one is the operator's to mend.
    if (rt::pathKind(tablePath) != rt::PathKind::Missing)
        return Outcome::TableFound;
    const QString folder = QFileInfo(tablePath).absolutePath();
    // No answer could make a table under a file: say so before asking anything.
    if (const QString file = fileInTheWay(folder); file == QDir::cleanPath(folder))
        throw rt::RuntimeError(rt::PathFileAccessError,
            QStringLiteral("The data folder is a file, not a folder"), file);
    else if (!file.isEmpty())
        throw rt::RuntimeError(rt::PathFileAccessError,
            QStringLiteral("The data folder %1 cannot be made: a file stands in its way")
                .arg(QDir::toNativeSeparators(folder)),
            file);
    if (!rt::services().question(questionText(tablePath), QString()))
        return Outcome::Declined;

    if (!rt::makeFolders(folder))
        throw rt::RuntimeError(rt::PathFileAccessError,
            QStringLiteral("Cannot create the folder for the server table"),
            QDir::toNativeSeparators(folder));

    // The table is the only file the program keeps; Help finds the installed guide itself.
    table::Texts names, paths;
    for (int i = 1; i <= table::Entries; ++i)
        names(i) = placeholderName(i);
    table::save(tablePath, names, paths);
    return Outcome::Created;
}

}  // namespace firstrun
