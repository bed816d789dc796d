#include "firstrun.h"

#include "runtime/error.h"
#include "runtime/services.h"
#include "servertable/tablefile.h"

#include <QDir>
#include <QFile>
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

}  // namespace

QString placeholderName(int i) { return QStringLiteral("Server %1").arg(i); }

Outcome offerNewTable(const QString& tablePath, const QString& guidePath)
{
    // Only a missing file is offered: a short or unreadable one is the operator's to mend.
    const QFileInfo table(tablePath);
    if (table.exists() || table.isSymLink())
        return Outcome::TableFound;
    if (!rt::services().question(questionText(tablePath), QString()))
        return Outcome::Declined;

    const QString folder = table.absolutePath();
    if (!QDir().mkpath(folder))
        throw rt::RuntimeError(rt::PathFileAccessError,
            QStringLiteral("Cannot create the folder for the server table"),
            QDir::toNativeSeparators(folder));

    table::Texts names, paths;
    for (int i = 1; i <= table::Entries; ++i)
        names(i) = placeholderName(i);
    table::save(tablePath, names, paths);

    // The guide is a convenience: Help falls back to the installed copy when this one fails.
    const QString guideCopy = QDir(folder).filePath(QFileInfo(guidePath).fileName());
    if (!guidePath.isEmpty() && QFileInfo::exists(guidePath) && !QFileInfo::exists(guideCopy))
        QFile::copy(guidePath, guideCopy);
    return Outcome::Created;
}

}  // namespace firstrun
