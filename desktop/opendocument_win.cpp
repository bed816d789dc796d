#include "opendocument.h"
#include "shellexecute_win.h"

#include <QDir>
#include <QWidget>

#include <string>

namespace rt {

namespace {

// Why the shell could not open a document, from its error number; empty for 0.
QString shellFailure(int error)
{
    switch (error) {
    case 0:
        return {};
    case 2:
    case 3:
        return QStringLiteral("the file was not found");
    case 5:
        return QStringLiteral("access to it was denied");
    case 31:
        return QStringLiteral("no program is associated with .htm files");
    default:
        return QStringLiteral("the shell could not open it (error %1)").arg(error);
    }
}

}  // namespace

QString openWithDesktop(QWidget* owner, const QString& path)
{
    // The shell takes the path with backslashes, on behalf of the owner's window.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    return shellFailure(
        shellExecuteOpen(owner ? reinterpret_cast<void*>(owner->winId()) : nullptr, file.c_str()));
}

}  // namespace rt
