#include "module1.h"

#include "services.h"

#include <QWidget>

#ifdef _WIN32
#include "shellexecute_win.h"
#endif

namespace Module1 {

void ShellOpen(QWidget& frmOwner, QString sDocument)
{
#ifdef _WIN32
    // The shell takes the path in the system code page.
    const QByteArray file = sDocument.toLocal8Bit();
    shellExecuteOpen(reinterpret_cast<void*>(frmOwner.winId()), file.constData());
#else
    rt::services().openDocument(&frmOwner, sDocument);
#endif
}

}  // namespace Module1
