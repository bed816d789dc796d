#include "module1.h"

#include "services.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#ifdef _WIN32
#include "shellexecute_win.h"
#endif

namespace Module1 {

void ShellOpen(QWidget& frmOwner, QString sDocument)
{
#ifdef _WIN32
    // A missing document shows nothing, rather than whatever the shell would say.
    if (!QFileInfo::exists(sDocument))
        return;
    // The shell takes the path with backslashes, in the system code page.
    const QByteArray file = QDir::toNativeSeparators(sDocument).toLocal8Bit();
    shellExecuteOpen(reinterpret_cast<void*>(frmOwner.winId()), file.constData());
#else
    rt::services().openDocument(&frmOwner, sDocument);
#endif
}

}  // namespace Module1
